// The quit confirmation: the alert that the quit sign opens and the scene's answer to it.

#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "scene/GameScene.h"
#include "scene/Scenes.h"

namespace scene {

namespace {

// Shown when no main menu is registered (a scene run on its own): an empty black scene.
class MenuVide : public platform::Scene {
public:
    using platform::Scene::Scene;
    std::string className() const override { return "Menu"; }
};

}  // namespace

void GameScene::OuvreAlerteQuitter() {
    AlerteQuitter = 1;
    SonBouton();
    if (!view()) return;
    std::weak_ptr<GameScene> faible = self();
    platform::Alert alerte;
    alerte.title = TexteQuitter[0];
    alerte.message = TexteQuitter[1];
    alerte.buttons = {TexteQuitter[2], TexteQuitter[3]};
    alerte.onAnswer = [faible](int index) {
        if (auto scene = faible.lock()) scene->alertViewClickedButtonAtIndex(index);
    };
    view()->presentAlert(std::move(alerte));
}

void GameScene::alertViewClickedButtonAtIndex(int index) {
    SonBouton();
    if (index != 1) {
        AlerteQuitter = 0;
        return;
    }
    AvantQuitter();
    PresenteMenuPrincipal();
}

void JeuOnline::AvantQuitter() {
    AttenteAdversaire = 99;
    CodeEnvoi = 14;
    MAJMultijoueur();
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.post("SendNumberMulti");
    centre.post("abandonne");
}

void GameScene::PresenteMenuPrincipal() {
    platform::View* vue = view();
    if (!vue) return;
    auto garde = self();  // presenting replaces this scene; keep it alive until we return
    std::shared_ptr<platform::Scene> menu = platform::SceneRegistry::create("Menu", size());
    if (!menu) menu = std::make_shared<MenuVide>(size());
    vue->presentScene(std::move(menu), platform::Transition::doorsClose(2.0));
}

}  // namespace scene
