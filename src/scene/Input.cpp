// Column input: a finger on the board chooses, lights and previews a column; lifting it in
// the chosen column commits the move and lets the token fall. The touch-down also serves
// the quit button and the Replay/Continue button under the board.

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "scene/GameScene.h"
#include "scene/ZonesPlateau.h"

namespace scene {

namespace {

// The zones of one screen, computed once per touch set.
struct Zones {
    double U, yB, yT, yP, hautZoneBas, hautEcran, margeBas, bas75;

    explicit Zones(const GameScene& s)
        : U(s.unites.UniteColonne),
          yB(s.L(kBasPlateau)),
          yT(s.L(kHautPlateau)),
          yP(s.L(kHautAppui)),
          hautZoneBas(s.L(kHautZoneBas)),
          hautEcran(s.L(kHautEcran)),
          margeBas(0.5 * s.unites.MargeHaut),
          bas75(s.L(Coef{.mh = 0.5, .ur = 0.75})) {}

    // Every bound is strict: a point on a bound lies outside.
    static bool Entre(double v, double a, double b) { return v > a && v < b; }

    // Band n (1..7) of the board, up to `haut` (yP for down and up, yT for moves).
    bool SurColonne(int n, platform::Point p, double haut) const {
        return Entre(p.x, kBandes[n - 1] * U, kBandes[n] * U) && Entre(p.y, yB, haut);
    }
    bool SousPlateau(platform::Point p) const {
        return Entre(p.x, 0, 8 * U) && Entre(p.y, 0, hautZoneBas);
    }
    bool AuDessus(platform::Point p) const {
        return Entre(p.x, 0, 8 * U) && Entre(p.y, yT, hautEcran);
    }
    bool BoutonQuitter(platform::Point p) const {
        return Entre(p.x, 0.25 * U, 1.75 * U) && Entre(p.y, margeBas, yB);
    }
    bool BoutonRejouer(platform::Point p) const {
        return Entre(p.x, 2 * U, 6 * U) && Entre(p.y, bas75, yB);
    }
};

}  // namespace

void GameScene::touchesBegan(const std::vector<platform::Touch>& touches) {
    const Zones z(*this);
    for (const auto& touch : touches) {
        const platform::Point p = touch.location;
        if (JoueurActif == 1) {
            ColonnePleine = 0;
            for (int n = 1; n <= 7; ++n) {
                if (HauteurColonne(n) < 6 && z.SurColonne(n, p, z.yP)) {
                    ColonneChoisie[static_cast<size_t>(n - 1)] = 1;
                    DisplayColonne(n);
                    AfficheJetonColonne(n);
                }
            }
        }
        if (z.BoutonQuitter(p)) OuvreAlerteQuitter();
        if (z.BoutonRejouer(p)) DemandeRejouer();
    }
}

void GameScene::DemandeRejouer() {
    if (mode_ != Mode::JeuOnline) {
        if (EtatManche == 1) {
            EtatManche = 2;
            EnleveRejouer();
        }
        return;
    }
    if (AttenteAdversaire == 3 || EtatManche != 1) return;
    if (RejouerAdversaire == 0) JoueSon(SonRejouer);
    AttenteAdversaire = 5;
    EtatManche = 98;
    CodeEnvoi = 10;
    RejouerJoueur = 1;
    MAJMultijoueur();
    InitialisationJeuOnlinejoueur();
    JeuOnlinejoueur();
    EnleveRejouer();
    DisplayRejouer3();
    platform::NotificationCenter::defaultCenter().post("SendNumberMulti");
}

void GameScene::touchesMoved(const std::vector<platform::Touch>& touches) {
    const Zones z(*this);
    for (const auto& touch : touches) {
        if (JoueurActif != 1) continue;
        const platform::Point p = touch.location;
        const bool choix = std::any_of(ColonneChoisie.begin(), ColonneChoisie.end(),
                                       [](int32_t f) { return f == 1; });
        if (z.SousPlateau(p) && choix) {
            EffaceJeton();
            EffaceColonne();
        }
        if (z.AuDessus(p) && choix) {
            EffaceJeton();
            EffaceColonne();
        }
        for (int n = 1; n <= 7; ++n) {
            if (!z.SurColonne(n, p, z.yT)) continue;
            const int32_t h = HauteurColonne(n);
            int32_t& choisie = ColonneChoisie[static_cast<size_t>(n - 1)];
            if (choisie == 0 && h < 6) {
                ColonnePleine = 0;
                EffaceJeton();
                EffaceColonne();
                choisie = 1;
                DisplayColonne(n);
                AfficheJetonColonne(n);
            } else if (h >= 6 && ColonnePleine == 0) {
                ColonnePleine = 1;
                EffaceJeton();
                EffaceColonne();
            }
        }
    }
}

void GameScene::touchesEnded(const std::vector<platform::Touch>& touches) {
    const Zones z(*this);
    for (const auto& touch : touches) {
        if (JoueurActif != 1) continue;
        const platform::Point p = touch.location;
        ColonnePleine = 0;
        for (int n = 1; n <= 7; ++n) {
            // A chosen column that filled up meanwhile counts as a lift outside every column,
            // so the turn stays with the player instead of freezing on a move that never falls.
            if (ColonneChoisie[static_cast<size_t>(n - 1)] == 1 && HauteurColonne(n) < 6 &&
                z.SurColonne(n, p, z.yP)) {
                JoueurActif = 0;
                EtapeJeu = 99;
                CalculColonne(n);
                TombeJetonColonne(n);
            }
        }
        EffaceColonne();
        EffaceJeton();
    }
}

}  // namespace scene
