// STAND-IN for the opponent's record update of online play. The per-frame update and the
// end of a fall are the match flow's (src/flow).

#include "scene/GameScene.h"

namespace scene {

void GameScene::ReceptionMAJAdversaire() {}

}  // namespace scene
