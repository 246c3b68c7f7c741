// Registration of the three game scenes by name (main() calls registerGameScenes).

#include "platform/core/SceneRegistry.h"
#include "scene/Scenes.h"

namespace scene {

void registerGameScenes() {
    platform::SceneRegistry::add("Jeu", [](platform::Size s) { return GameScene::cree<Jeu>(s); });
    platform::SceneRegistry::add("JeuDouble",
                                 [](platform::Size s) { return GameScene::cree<JeuDouble>(s); });
    platform::SceneRegistry::add("JeuOnline",
                                 [](platform::Size s) { return GameScene::cree<JeuOnline>(s); });
}

}  // namespace scene
