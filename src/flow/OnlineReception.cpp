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
    // A column or a time-out counts only in the opponent's turn, before its token falls:
    // one move per turn, whatever the other device sends.
    // AttenteAdversaire 1 or 2: the round runs (99 from its end, by a line, a full board or a
    // time-out, to the next countdown's end).
    const bool sonTour = TourAdversaire == 1 && EtapeJeu == 11 &&
                         (AttenteAdversaire == 1 || AttenteAdversaire == 2);
    if (code >= 1 && code <= 7) {
        if (!sonTour || HauteurColonne(code) >= 6) return;
        AttenteAdversaire = 1;
        EtapeJeu = 99;  // its token falls; FinChute hands the turn over
        TombeColonne(code);
    } else if (code == 11) {
        if (!sonTour) return;
        AttenteAdversaire = 1;
        EtapeJeu = 20;
    } else {
        AttenteAdversaire = 1;
        finit(true);
    }
}

void GameScene::ReceptionMAJAdversaire() {
    flow::online::Recharge(*this);
    ConstruitPhotoAdversaire(true);
    flow::Ecrit(LabelNom2, CoupeNom(Nom2));
    flow::Ecrit(LabelRank2, TexteRank(Score2));
}

}  // namespace scene
