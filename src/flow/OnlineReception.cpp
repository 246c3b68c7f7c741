// What the online scene does with a move code received from the opponent, and with the
// opponent's data (name, photo, leaderboard score) once the game network has stored them.

#include "flow/Online.h"
#include "platform/core/NotificationCenter.h"
#include "scene/Photo.h"
#include "store/MoveCodes.h"

namespace scene {

void GameScene::ReceptionColonne() {
    using namespace flow::online;
    Recharge(*this);
    const int32_t code = CodeEnvoi;
    // This game left the match itself (its connection to the network lost, or its sign-in
    // gone to another game): the match ends here without points, the opponent not named (a
    // game decided on the board keeps its result, shown and reported when due, as when the
    // opponent leaves after it, and the game network hears so, to say only that the
    // connection was lost).
    if (code == store::kColonneQuittee) {
        const bool resultat = PartieGagnee == 1 || PartiePerdue == 1;
        if (resultat || PartieTerminee == 1 || SerieDecidee(*this))
            platform::NotificationCenter::defaultCenter().post("ResultatAcquis");
        EnleveRejouer();
        EnleveContinuer();
        // A match decided on the board keeps its result: the end waits for it.
        if (!resultat && RetientDepart(*this, code)) return;
        AttenteAdversaire = 3;
        FinPartieQuittee(*this);
        if (!resultat && Fin != 0) {
            cancelTimer(Fin);
            Fin = 0;
        }
        return;
    }

    // Codes 14 (abandon) and 15 (disconnection) end the game; after a result it is a departure,
    // and so it is once the deciding move is seen: the departure waits for the end it brings.
    auto finit = [&](bool annuleFin) {
        if (code != 14 && code != store::kColonneDeconnexion) return;
        if (PartieGagnee == 1 || PartiePerdue == 1) {
            AttenteAdversaire = 3;
            FinPartieDepart(*this);
            return;
        }
        if (RetientDepart(*this, code)) return;
        AttenteAdversaire = 3;
        FinDepart(*this, code);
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
    const bool colonne = code >= 1 && code <= 7;
    // After a full board made here, the opponent's device sends the last column back: the
    // first column that follows is that echo, not a move, wherever this round has got to.
    if (colonne && EchoAttendu != 0) {
        const bool echo = code == EchoAttendu;
        EchoAttendu = 0;
        if (echo) return;
    }
    // The opponent begins the coming round and its device runs ahead of this one (by the time
    // the last round's final move took to arrive, which may bring both at once): its first
    // column waits, one at most, for the end of the countdown here.
    // Its time-out for that round (its link held both back) waits the same way.
    if ((colonne || code == 11) && AvantPremierCoupAdversaire(*this)) {
        if (ColonneRetenue == 0) ColonneRetenue = code;
        return;
    }
    if (EtatManche != 0) {  // between rounds or games
        if ((EtatManche == 1 || EtatManche == 98) && code == 10) {
            RejouerAdversaire = 1;
            MontreDemandeAdversaire(*this);
        }
        finit(false);
        return;
    }
    // The opponent asks for a rematch in the seconds between the match's deciding move and its
    // result: the request is kept and shown with the result.
    if (code == 10 && PartieTerminee == 0 && SerieDecidee(*this)) {
        RejouerAdversaire = 1;
        return;
    }
    // A column or a time-out counts only in the opponent's turn, before its token falls:
    // one move per turn, whatever the other device sends. A refused one leaves the silence
    // watch as it is, so junk cannot keep a silent game alive.
    // AttenteAdversaire 1 or 2: the round runs (99 from its end, by a line, a full board or a
    // time-out, to the next countdown's end).
    const bool sonTour = TourAdversaire == 1 && EtapeJeu == 11 &&
                         (AttenteAdversaire == 1 || AttenteAdversaire == 2);
    if (colonne) {
        if (sonTour) JoueColonneAdversaire(*this, code);
    } else if (code == 11) {
        if (!sonTour) return;
        AttenteAdversaire = 1;
        EtapeJeu = 20;
    } else {
        // 8 and 10 are no move: they leave the silence watch as it is.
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
