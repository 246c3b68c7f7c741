// The end-of-fall referee shared by the three scenes, the one-shot steps that follow a
// round, and the helpers the scenes' rules share.

#include <cstdio>

#include "flow/Flux.h"

namespace scene {

// Runs once a token has landed. The check for the colour that just moved (CouleurJeu 1 or the
// other) fills `combinaisons`, and everything after reads those four run counts. The round goes on
// only when no direction has a run and the board still has a free cell; otherwise the rules close
// the round, the centre label is moved, and the win or draw hook runs.
void GameScene::FinChute() {
    const flow::Regles& regles = flow::ReglesPour(mode_);
    Chute = 0;
    EnleveContact();
    if (grille.CouleurJeu == 1)
        VerificationFinJaune();
    else
        VerificationFinRouge();
    // The sum of the four direction counts is kept only for the rules that ask for it
    // (GardeTotal).
    const auto& k = combinaisons;
    const int32_t total = k.CombinaisonVerticale + k.CombinaisonHorizontale +
                          k.CombinaisonDiagonaleBas + k.CombinaisonDiagonaleHaut;
    if (regles.GardeTotal()) TotalCombinaisons = total;

    const bool ligne = k.CombinaisonVerticale != 0 || k.CombinaisonHorizontale != 0 ||
                       k.CombinaisonDiagonaleBas != 0 || k.CombinaisonDiagonaleHaut != 0;
    // With 42 tokens the board is full, so the 42nd token without a line falls through to Nulle
    // instead of handing the turn over.
    if (!ligne && grille.NombreJetons <= 41) {
        EtatChute = 0;
        // The colour flips before TourSuivant, which relies on the colour to play already being
        // the next side's.
        grille.CouleurJeu = grille.CouleurJeu == 1 ? 2 : 1;
        regles.TourSuivant(*this);
        return;
    }
    // FinDeManche runs before PlaceResultat, so its label changes come before the result hook
    // writes the texts.
    regles.FinDeManche(*this);
    flow::PlaceResultat(*this);
    if (ligne)
        regles.MancheGagnee(*this);
    else
        regles.Nulle(*this);
}

// These one-shot steps are scheduled through Planifie and only forward to the rules of the scene's
// mode.
void GameScene::MancheSuivante() { flow::ReglesPour(mode_).MancheSuivante(*this); }
void GameScene::FinPartieGagne() { flow::ReglesPour(mode_).FinPartieGagne(*this); }
void GameScene::FinPartiePerdu() { flow::ReglesPour(mode_).FinPartiePerdu(*this); }
void GameScene::CombiReport() { flow::ReglesPour(mode_).CombiReport(*this); }

}  // namespace scene

namespace flow {

namespace {

// Cup n (1..8): x and y. Player 1's row (1..4) runs from the left edge, player 2's (5..8)
// towards the right edge and carries only the first screen class.
Coef XCoupe(int n) {
    // Cups 1..4 take their x and screen-class offset from the tables at n - 1. Cups 5..8 are
    // spaced 0.5 apart from 6.25, so n = 5 gives 6.25 and n = 8 gives 7.75.
    if (n <= 4) {
        static constexpr double k[4] = {1.25, 1.75, 2.25, 2.75};
        static constexpr double c[4] = {0.55, 0.4, 0.25, 0.1};
        return {.uc = k[n - 1], .s = -c[n - 1], .c4 = 0.05};
    }
    return {.uc = 6.25 + 0.5 * (n - 5), .c1 = -0.55, .c4 = -0.25};
}
Coef YCoupe(int n) {
    // Both rows share the same y; only the coefficient carrying the -0.75 differs between them.
    if (n <= 4) return {.mh = 0.5, .ur = 9, .s = -0.75, .c4 = 0.25};
    return {.mh = 0.5, .ur = 9, .c1 = -0.75, .c4 = 0.25};
}

}  // namespace

void Regles::MancheSuivante(GameScene& s) const {
    Ecrit(s.LabelJeu, s.TexteColonne(36));
    s.EtatManche = 2;
}

void Regles::Nulle(GameScene& s) const {
    Ecrit(s.LabelDepart, s.TexteColonne(27));
    Ecrit(s.LabelJeu, s.TexteColonne(28));
    // A draw changes no score; the next round starts in 1 s.
    Planifie(s, 1.0, "MancheSuivante", &GameScene::MancheSuivante);
}

const Regles& ReglesPour(scene::Mode mode) {
    switch (mode) {
        case scene::Mode::Jeu: return ReglesJeu();
        case scene::Mode::JeuDouble: return ReglesJeuDouble();
        case scene::Mode::JeuOnline: return ReglesJeuOnline();
    }
    // Reached only for a mode value outside the three cases; it falls back to the one-player
    // rules.
    return ReglesJeu();
}

void Ecrit(const scene::LabelPtr& label, const std::string& texte) {
    if (label) label->setText(texte);
}

std::string TexteScore(const GameScene& s) {
    char t[32];
    // Two 32-bit values and the separator need at most 25 characters, so the 32-byte buffer holds
    // any score.
    std::snprintf(t, sizeof t, "%d : %d", s.ScoreJoueur, s.ScoreAdversaire);
    return t;
}

void AfficheScore(GameScene& s) { Ecrit(s.LabelScore, TexteScore(s)); }

void RepartDuDebut(GameScene& s, int coupes, int32_t duree) {
    s.FinJeu = 0;
    EnleveCoupes(s, coupes);
    s.Niveau = 1;
    s.NumeroManche = 1;
    s.DureeTimer = duree;
    s.MancheGagnante = 2;
    Ecrit(s.LabelJeu, s.TexteColonne(48));
}

void ProchaineManche(GameScene& s) {
    ++s.NumeroManche;
    AfficheScore(s);
    Planifie(s, 1.0, "MancheSuivante", &GameScene::MancheSuivante);
}

// TourAdversaire 1 credits the second side. Example with two wins needed: at 1 : 1 the player
// wins, giving 2 : 1. That equals MancheGagnante, so FinPartieGagne is due in 2 s and the score
// line shows "2 : 1" before both wins go back to 0.
bool CompteMancheGagnee(GameScene& s) {
    s.JoueurActif = 0;
    s.JoueSon(s.SonGagne);
    const bool second = s.TourAdversaire == 1;
    ++(second ? s.ScoreAdversaire : s.ScoreJoueur);
    if (s.ScoreJoueur != s.MancheGagnante && s.ScoreAdversaire != s.MancheGagnante) return false;
    if (second)
        Planifie(s, 2.0, "FinPartiePerdu", &GameScene::FinPartiePerdu);
    else
        Planifie(s, 2.0, "FinPartieGagne", &GameScene::FinPartieGagne);
    Ecrit(s.LabelJeu, "");
    AfficheScore(s);
    s.ScoreJoueur = s.ScoreAdversaire = 0;
    return true;
}

void PlaceResultat(GameScene& s) {
    if (!s.LabelDepart) return;
    s.LabelDepart->setPosition(s.L({.uc = 4}), s.L({.mh = 0.5, .ur = 8.3, .s = -0.7, .c4 = 0.35}));
    const float t = s.L(ReglesPour(s.mode()).TailleResultat());
    // A negative computed size is clamped to 0.
    s.LabelDepart->setFontSize(t > 0 ? t : 0);
}

platform::TimerId Planifie(GameScene& s, double delai, const char* nom,
                           void (GameScene::*etape)()) {
    GameScene* scene = &s;  // the timer dies with the scene
    return s.schedule(delai, nom, [scene, etape] { (scene->*etape)(); });
}

int32_t DifficulteJouee(const GameScene& s) {
    // Any stored strength outside 1..4 is played as 1.
    return s.Difficulte >= 1 && s.Difficulte <= 4 ? s.Difficulte : 1;
}

void AfficheCoupe(GameScene& s, int n) {
    if (n < 1 || n > 8) return;
    scene::SpritePtr& coupe = s.ImageCoupe(n);
    // `coupe` is a reference to the scene's slot: the old node leaves and the new sprite is stored
    // back into that slot.
    if (coupe) coupe->removeFromParent();
    coupe = platform::SpriteNode::create("Manche.png");
    coupe->setName("ImageCoupe" + std::to_string(n));
    coupe->setPosition(s.L(XCoupe(n)), s.L(YCoupe(n)));
    coupe->setScale(s.L({.e = 0.025}));
    coupe->setZPosition(10);
    coupe->setZRotation(0);
    s.addChild(coupe);
}

void EnleveCoupes(GameScene& s, int n) {
    // Cup numbers above 8 are ignored; n of 0 or less removes nothing. The slots keep their
    // pointers.
    for (int i = 1; i <= n && i <= 8; ++i)
        if (const auto& coupe = s.ImageCoupe(i)) coupe->removeFromParent();
}

}  // namespace flow
