// What the online scene does with a move code received from the opponent, and with the
// opponent's data (name, photo, leaderboard score) once the game network has stored them.

#include "flow/Online.h"
#include "scene/Photo.h"

namespace scene {

void GameScene::ReceptionColonne() {
    using namespace flow::online;
    Recharge(*this);
    const int32_t code = CodeEnvoi;

    // Codes 14 (abandon) and 15 (disconnection) end the game; after a result it is a departure.
    auto finit = [&](bool annuleFin) {
        if (code != 14 && code != 15) return;
        AttenteAdversaire = 3;
        if (PartieGagnee == 1 || PartiePerdue == 1) {
            FinPartieDepart(*this);
            return;
        }
        if (code == 14)
            FinPartieAbandon(*this);
        else
            FinPartieDeconnection(*this);
        if (annuleFin && Fin != 0) {
            cancelTimer(Fin);
            Fin = 0;
        }
    };

    if (AttenteAdversaire == 3) {  // the game is over for good: only the button goes
        EnleveRejouer();
        EnleveContinuer();
        finit(false);
        return;
    }
    if (EtatManche != 0) {  // between rounds or games
        if ((EtatManche == 1 || EtatManche == 98) && code == 10) {
            RejouerAdversaire = 1;
            JoueSon(SonEncore);
            EnleveRejouer();
            DisplayRejouer2();
        }
        finit(false);
        return;
    }
    AttenteAdversaire = 1;
    if (code >= 1 && code <= 7) {
        TombeColonne(code);
    } else if (code == 11) {
        EtapeJeu = 20;
    } else {
        finit(true);
    }
}

void GameScene::ReceptionMAJAdversaire() {
    flow::online::Recharge(*this);
    ConstruitPhotoAdversaire();
    flow::Ecrit(LabelNom2, CoupeNom(Nom2));
    flow::Ecrit(LabelRank2, TexteRank(Score2));
}

}  // namespace scene
