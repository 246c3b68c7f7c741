// Clearing the board after a round: the tokens are thrown out of the board, then removed.

#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

// Gravity while the board is cleared: over three times the playing pull.
constexpr Coef kGraviteVidage{.k = -50, .c1 = 0.12, .c2 = 0.12, .c3 = 0.12, .c4 = -0.5};

}  // namespace

void GameScene::EnleveGround() {
    if (mode_ == Mode::JeuOnline) {
        const platform::ActionPtr sons[4] = {SonInit, SonInit1, SonInit2, SonInit3};
        const int32_t compteur = CompteurSonInit >= 0 && CompteurSonInit <= 3 ? CompteurSonInit : 0;
        CompteurSonInit = (compteur + 1) % 4;
        JoueSon(sons[compteur]);
    } else {
        JoueSon(SonInit);
    }

    if (auto* monde = physicsWorld()) monde->setGravity(0, L(kGraviteVidage));

    for (int c = 1; c <= 7; ++c)
        if (const auto& sol = Ground(c)) sol->removeFromParent();

    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 6; ++r)
            if (const auto& jeton = Jeton(c, r); jeton && jeton->inScene() && jeton->physicsBody())
                jeton->physicsBody()->applyImpulse(0, 10);
}

void GameScene::EnleveTous() {
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 6; ++r) EnleveJeton(c, r);
}

}  // namespace scene
