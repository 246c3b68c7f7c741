// Committing a move and the token's fall: the commit, the whole move of the CPU or the
// online opponent, the landing watch on the physics contacts and the contact end.

#include "platform/physics/PhysicsBody.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

// Seconds from the last counted landing contact to the end-of-fall step.
constexpr double kDelaiFinChute = 0.75;

}  // namespace

void GameScene::CalculColonne(int n) {
    if (n < 1 || n > 7) return;
    const int32_t h = HauteurColonne(n);
    if (h < 0 || h >= 6) return;  // full (or a count gone wrong): never write past row 6
    HauteurColonne(n) = h + 1;
    Case(n, h + 1) = grille.CouleurJeu;
    const SpritePtr& appui = h == 0 ? Ground(n) : Jeton(n, h);
    if (appui && appui->physicsBody()) appui->physicsBody()->setContactTestBitMask(1);
    CodeContact = h == 0 ? n : 10 * n + h;
}

void GameScene::TombeColonne(int n) {
    if (n < 1 || n > 7) return;
    const int32_t h = HauteurColonne(n);
    if (h < 0 || h >= 6) return;
    AfficheJetonColonne(n);
    CalculColonne(n);
    TombeJetonColonne(n);
}

void GameScene::didBeginContact(const platform::Contact&) {
    // The online scene stops scheduling the end of a fall once the round has left play.
    const bool programme = mode_ != Mode::JeuOnline || EtatManche == 0;
    auto finChute = [this] { FinChute(); };
    if (EtatChute == 1) {
        EtatChute = 2;
        JoueSon(SonChuteAction);
        cancelTimer(Chute);
        if (programme) Chute = schedule(kDelaiFinChute, "FinChute", finChute);
    }
    if (EtatChute == 0) {
        EtatChute = 1;
        JoueSon(SonChuteAction);
        if (programme) Chute = schedule(kDelaiFinChute, "FinChute", finChute);
    }
}

void GameScene::EnleveContact() {
    const int32_t code = CodeContact;
    if (code >= 1 && code <= 7) {
        if (const auto& sol = Ground(code); sol && sol->physicsBody()) {
            sol->physicsBody()->setContactTestBitMask(0);
            sol->physicsBody()->setCollisionBitMask(0);
        }
        return;
    }
    const int32_t c = code / 10, r = code % 10;
    if (c >= 1 && c <= 7 && r >= 1 && r <= 5) {
        if (const auto& jeton = Jeton(c, r); jeton && jeton->physicsBody()) {
            jeton->physicsBody()->setContactTestBitMask(0);
            jeton->physicsBody()->setAffectedByGravity(false);
        }
        // The token that just filled the column is never heard either.
        if (const auto& haut = Jeton(c, 6); r == 5 && haut && haut->physicsBody())
            haut->physicsBody()->setContactTestBitMask(0);
    }
}

}  // namespace scene
