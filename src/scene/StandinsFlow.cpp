// STAND-INS for match flow (per-frame update, end of a fall, the opponent's update).
// Replace this whole file with the real match flow; nothing else refers to it.

#include "scene/GameScene.h"

namespace scene {

// STAND-IN (column input): the first frame hands the touches to the player, so that moves
// can be played before the match flow exists. EtapeJeu 0 -> 1 marks it done.
void GameScene::update(double) {
    if (EtapeJeu == 0 && JoueurActif == 0 && EtatChute == 0) {
        JoueurActif = 1;
        EtapeJeu = 1;
    }
}

// STAND-IN (column input): ends the watch, scans the colour that moved (outlining its runs),
// then gives the next colour to the touches. No referee, no rounds.
void GameScene::FinChute() {
    EnleveContact();
    if (grille.CouleurJeu == 1)
        VerificationFinJaune();
    else
        VerificationFinRouge();
    EtatChute = 0;
    grille.CouleurJeu = grille.CouleurJeu == 1 ? 2 : 1;
    EtapeJeu = 1;
    JoueurActif = 1;
}

void GameScene::ReceptionMAJAdversaire() {}

}  // namespace scene
