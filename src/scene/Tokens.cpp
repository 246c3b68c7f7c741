// Token nodes of the 42 cells, the preview above a column, its clearing and the drop start.

#include <string>

#include "platform/physics/PhysicsBody.h"
#include "scene/Corps.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

constexpr Coef kYJeton{.mh = 0.5, .ur = 8, .s = -0.6, .c4 = 0.4};
constexpr Coef kEchelleJeton{.e = 1.39, .c1 = -0.0065, .c2 = -0.00675, .c3 = -0.007, .c4 = 0.0026};
constexpr double kMasseRangee[6] = {100, 80, 60, 40, 20, 10};
constexpr double kRestitutionChute = 0.25;

// The next free row of a column with fill count h, or 0 when it has none (full, or a count
// outside 0..5, read as unsigned as the game does).
int RangeeLibre(int32_t h) { return static_cast<uint32_t>(h) <= 5u ? h + 1 : 0; }

bool CaseValide(int c, int r) { return c >= 1 && c <= 7 && r >= 1 && r <= 6; }

}  // namespace

void GameScene::AfficheJeton(int c, int r) {
    if (!CaseValide(c, r)) return;
    auto jeton = platform::SpriteNode::create(grille.CouleurJeu == 1 ? JetonJaune : JetonRouge);
    Jeton(c, r) = jeton;
    jeton->setName("Jeton" + std::to_string(10 * c + r));
    jeton->setPosition(XColonne(c), L(kYJeton));
    const platform::Size texture = jeton->size();  // before the scale is set
    const double echelle = L(kEchelleJeton);
    auto corps = CorpsRectangle({0.125 * texture.width, texture.height}, echelle);
    jeton->setScale(echelle);
    jeton->setZPosition(4);
    jeton->setZRotation(0);
    if (corps) {
        corps->setAffectedByGravity(false);
        corps->setMass(kMasseRangee[r - 1]);
        jeton->setPhysicsBody(std::move(corps));
    }
    addChild(jeton);
}

void GameScene::EnleveJeton(int c, int r) {
    if (!CaseValide(c, r)) return;
    if (const auto& jeton = Jeton(c, r)) jeton->removeFromParent();
}

void GameScene::AfficheJetonColonne(int n) {
    if (n < 1 || n > 7) return;
    const int r = RangeeLibre(HauteurColonne(n));
    if (r == 0) return;
    EnleveJeton(n, r);
    AfficheJeton(n, r);
}

void GameScene::EffaceJeton() {
    for (int n = 1; n <= 7; ++n)
        if (const int r = RangeeLibre(HauteurColonne(n))) EnleveJeton(n, r);
}

void GameScene::TombeJetonColonne(int n) {
    if (n < 1 || n > 7) return;
    ++grille.NombreJetons;
    if (mode_ == Mode::JeuOnline) CodeEnvoi = ColonneJouee = n;
    const int32_t r = HauteurColonne(n);
    if (r < 1 || r > 6) return;
    if (n == 1 && r == 2)
        if (const auto& dessous = Jeton(1, 1); dessous && dessous->physicsBody())
            dessous->physicsBody()->setRestitution(0);
    if (const auto& jeton = Jeton(n, r); jeton && jeton->physicsBody()) {
        jeton->physicsBody()->setAffectedByGravity(true);
        jeton->physicsBody()->setRestitution(kRestitutionChute);
    }
    if (r >= 4) EtatChute = 1;
}

}  // namespace scene

