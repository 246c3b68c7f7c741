// The seven invisible column floors on which the first token of each column lands.

#include <cstdio>

#include "scene/Corps.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

// x of a column's tokens and floor: UniteColonne, (ClasseEcran1..3) and ClasseEcran4 terms.
constexpr Coef kXColonne[7] = {
    {.uc = 0.68, .s = 0.05, .c4 = 0.05},  {.uc = 1.78, .s = 0.04, .c4 = 0.04},
    {.uc = 2.88, .s = 0.02, .c4 = 0.02},  {.uc = 3.99, .c4 = 0.02},
    {.uc = 5.10, .c4 = 0.01},             {.uc = 6.21, .s = -0.03, .c4 = -0.01},
    {.uc = 7.32, .s = -0.04, .c4 = -0.02},
};

constexpr Coef kYSol{.ur = 1.75};
constexpr Coef kLargeurSol{.uc = 0.5};
constexpr Coef kHauteurSol{.ur = 1.29, .s = 1.25, .c4 = -0.55};

}  // namespace

float GameScene::XColonne(int c) const { return L(kXColonne[c - 1]); }

void GameScene::PositionnementMenu() {
    for (int c = 1; c <= 7; ++c) {
        auto sol = platform::SpriteNode::createEmpty({0, 0}, platform::Color::clear());
        Ground(c) = sol;
        char nom[16];
        std::snprintf(nom, sizeof nom, "Ground%02d", c);
        sol->setName(nom);
        sol->setPosition(XColonne(c), L(kYSol));
        if (auto corps = CorpsRectangle({L(kLargeurSol), L(kHauteurSol)}, 1.0)) {
            corps->setDynamic(false);
            corps->setRestitution(0);
            corps->setAffectedByGravity(false);
            sol->setPhysicsBody(std::move(corps));
        }
        addChild(sol);
    }
}

}  // namespace scene
