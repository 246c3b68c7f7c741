// STAND-IN for moves received online (the online issue replaces it). Touches, landing
// contacts and the contact end are real now: Input.cpp, Highlight.cpp, Drop.cpp.

#include "scene/GameScene.h"

namespace scene {

void GameScene::ReceptionColonne() {}

}  // namespace scene
