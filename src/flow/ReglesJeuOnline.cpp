// Online play's branches of the shared flow: the opponent watches and the rematch, the
// online start of a round, both move time-outs, the online referee and the game endings.
// Each device judges every move on its own board; only move codes travel (flow/Online.h).

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "flow/Online.h"
#include "platform/core/NotificationCenter.h"
#include "platform/network/LinkWatch.h"
#include "scene/Photo.h"

namespace flow {

namespace {

using namespace online;

using Secondes = std::chrono::duration<double>;

constexpr double kAttenteRejouer = 25;  // seconds for an answer to a rematch request
// Beyond the move time and the link's dead time, for the fall of the token that ends a turn,
// pings a little late and a busy device.
constexpr double kMargeSilence = 5;
// Seconds a watch keeps after this game's own link is heard again: what the outage held back
// (the opponent's move, its time-out) is still on its way.
const double kRetourLiaison = Secondes(platform::network::kServicePing).count();

// The opponent's longest silence in a round while its game is still in the match: its whole
// move time, then an outage of its link that its game rides out (shorter than the link's dead
// time, counted from before the outage began), which holds back its move or its time-out. A
// watch longer than this cannot fire for an outage that the opponent's game survives; a link
// dead for good is ended sooner by the service, which sees the connection silent.
double SilenceAdversaire(const GameScene& s) {
    return s.DureeTimer + Secondes(platform::network::LinkWatch{}.dead).count() + kMargeSilence;
}

int32_t AutreCouleur(int32_t c) { return c == 1 ? 2 : 1; }

// A watch on the opponent: state `arme` starts its clock (state arme + 1); after `delai`
// seconds without news the state becomes 3 and `fin` ends the game. While this game's own link
// is silent the opponent's silence proves nothing: the watch stands still short of its end,
// and once the link is heard again it has kRetourLiaison more seconds for what the outage
// held back (or ends with the link, declared lost).
void Surveille(GameScene& s, double now, int32_t arme, double delai, void (*fin)(GameScene&)) {
    if (s.AttenteAdversaire == arme) {
        s.TimeRebourd = now;
        s.lastRebourd = 0;
        s.AttenteAdversaire = arme + 1;
    }
    if (s.AttenteAdversaire != arme + 1) return;
    const double arret = std::max(0.0, delai - kRetourLiaison);
    if (s.LiaisonMuette != 0 && s.lastRebourd > arret) {
        s.TimeRebourd = now - arret;
        s.lastRebourd = arret;
    }
    if (s.lastRebourd > delai && s.LiaisonMuette == 0) {
        s.AttenteAdversaire = 3;
        fin(s);
    }
}

// A point label shows its side's points again and fades in.
void MontrePoints(GameScene& s, const scene::LabelPtr& label, bool joueur) {
    if (!label) return;
    std::weak_ptr<GameScene> w = s.self();
    auto texte = platform::act::run([w, label, joueur] {
        if (auto scene = w.lock()) {
            label->setText(Plus(joueur ? scene->PointsJoueur : scene->PointsAdversaire));
        }
    });
    label->runAction(platform::act::sequence({texte, s.FadeIn}));
}

class ReglesDeJeuOnline : public Regles {
public:
    bool Arrete(const GameScene& s) const override { return s.PartieTerminee == 1; }
    const char* HorlogeAuRedemarrage() const override { return "-"; }

    // The opponent watches, then the rematch once both players asked for one.
    void AvantEtapes(GameScene& s, double now) const override {
        Surveille(s, now, 1, SilenceAdversaire(s), FinPartieDeconnection);
        Surveille(s, now, 5, kAttenteRejouer, FinPartieDepart);
        if (s.RejouerJoueur == 1 && s.RejouerAdversaire == 1) {
            s.CodeEnvoi = 10;
            s.MAJMultijoueur();
            Recharge(s);
            s.EnleveRejouer();
            platform::NotificationCenter::defaultCenter().post("SendNumberMulti");
            s.TimeRejoue = now;
            s.RejouerJoueur = 0;
            s.RejouerAdversaire = 0;
            s.AttenteAdversaire = 99;
            s.EtatManche = 2;
        }
    }

    void DebutManche(GameScene& s) const override {
        Ecrit(s.LabelJeu2, " ");
        MontrePoints(s, s.LabelPoint1, true);
        MontrePoints(s, s.LabelPoint2, false);
    }

    void Legendes(GameScene& s) const override {
        if (s.MancheGagnante != 2) return;
        Ecrit(s.LabelBut, LegendeManche(s, s.MancheGagnante, s.NumeroManche));
    }
    double RangeeBut() const override { return 6.75; }
    Coef TailleResultat() const override {
        return {.t = 1.2, .c1 = -0.1, .c2 = -0.1, .c3 = -0.1, .c4 = -0.1};
    }

    // The stored starting side opens the round; a gone opponent ends the game instead.
    void PremierCoup(GameScene& s) const override {
        const int32_t retenue = std::exchange(s.ColonneRetenue, 0);
        if (s.AttenteAdversaire == 3) {
            s.EtapeJeu = 11;
            s.JoueurActif = 0;
            if (s.Score1 != 0 || s.Score2 != 0)
                FinPartieAbandon(s);
            else
                FinPartieDepart(s);
            return;
        }
        EffaceDecompte(s);
        s.AttenteAdversaire = 1;
        if (s.Debut != 0) {
            s.TourAdversaire = 1;
            s.JoueurActif = 0;
            s.grille.CouleurJeu = AutreCouleur(s.CouleurJoueur);
            s.EtapeJeu = 11;
            Ecrit(s.LabelJeu, scene::CoupeNom(s.Nom2));
            Ecrit(s.LabelJeu2, s.TexteColonne(63));
            if (retenue == 11) {  // its time-out came during the countdown
                s.AttenteAdversaire = 1;
                s.EtapeJeu = 20;
            } else if (retenue != 0) {  // its column came during the countdown
                JoueColonneAdversaire(s, retenue);
            }
        } else {
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 1 : 2;
            s.JoueurActif = 1;
            s.TourAdversaire = 0;
            s.EtapeJeu = 9;
            Ecrit(s.LabelJeu, " ");
            Ecrit(s.LabelJeu2, s.TexteColonne(51));
        }
    }

    // The local move time ran out: the round goes to the other side and code 11 is sent.
    void TempsEcoule(GameScene& s) const override {
        Ecrit(s.LabelJeu2, s.TexteColonne(49));
        Ecrit(s.LabelJeu, " ");
        PlaceResultat(s);
        s.CodeEnvoi = 11;
        s.JoueurActif = 0;
        s.AttenteAdversaire = 99;
        if (s.TourAdversaire == 1)
            MAJPoint1(s);
        else
            MAJPoint2(s);
        FinTempsEcoule(s, true);
    }

    // The opponent's move time ran out (code 11 received): the round is the local player's.
    void ApresEtapes(GameScene& s, double) const override {
        if (s.EtapeJeu != 20) return;
        s.AttenteAdversaire = 99;
        s.JoueSon(s.SonGagne);
        Ecrit(s.LabelTimer2, "-");
        Ecrit(s.LabelJeu2, s.TexteColonne(49));
        Ecrit(s.LabelJeu, " ");
        s.EtapeJeu = 11;
        s.JoueurActif = 0;
        s.EffaceJeton();
        s.EffaceColonne();
        PlaceResultat(s);
        if (s.TourAdversaire == 1)
            MAJPoint1(s);
        else
            MAJPoint2(s);
        FinTempsEcoule(s, false);
    }

    // The round goes on: the opponent's landed token gives the local player the turn; the
    // local player's is sent and the opponent plays.
    void TourSuivant(GameScene& s) const override {
        if (s.PartieTerminee == 1) return;  // a token that lands after the end passes no turn
        s.AttenteAdversaire = 1;
        if (s.TourAdversaire == 1) {
            s.ColonneRetenue = 0;  // a second column in one turn is no move
            s.JoueSon(s.SonTour);
            s.TourAdversaire = 0;
            s.JoueurActif = 1;
            Ecrit(s.LabelJeu2, s.TexteColonne(51));
            Ecrit(s.LabelJeu, " ");
            s.EtapeJeu = 9;
            DepartApresChute(s);
            return;
        }
        s.JoueurActif = 0;
        s.TourAdversaire = 1;
        Ecrit(s.LabelTimer2, "-");
        Ecrit(s.LabelJeu, scene::CoupeNom(s.Nom2));
        Ecrit(s.LabelJeu2, s.TexteColonne(63));
        s.EtapeJeu = 11;
        s.CodeEnvoi = s.ColonneJouee;
        s.MAJMultijoueur();
        platform::NotificationCenter::defaultCenter().post("SendNumberMulti");
    }

    // Whatever was received during the fall, the column that goes out is the one dropped.
    void FinDeManche(GameScene& s) const override {
        s.AttenteAdversaire = 99;
        s.CodeEnvoi = s.ColonneJouee;
    }

    // A full board: both devices send the last column; the same side starts the replay.
    // The draw's second text goes on the second game line.
    void Nulle(GameScene& s) const override {
        if (s.TourAdversaire == 0) s.EchoAttendu = s.CodeEnvoi;  // the other device sends it back
        Envoie(s);
        Regles::Nulle(s);
        Ecrit(s.LabelJeu2, s.TexteColonne(28));
        Ecrit(s.LabelJeu, " ");
        DepartApresChute(s);
    }

    void MancheGagnee(GameScene& s) const override {
        s.JoueurActif = 0;
        s.JoueSon(s.SonGagne);
        const bool adversaire = s.TourAdversaire == 1;
        if (adversaire)
            MAJPoint2(s);
        else
            MAJPoint1(s);
        if (SerieDecidee(s)) {
            // Only the winner's device sends the deciding move.
            FinSerie(s, !adversaire, !adversaire);
            Ecrit(s.LabelJeu, "");
            Ecrit(s.LabelJeu2, "");
            return;
        }
        if (adversaire) s.CodeEnvoi = 8;
        SuiteSerie(s, true);
        DepartApresChute(s);
    }

    // The next round, unless the game has ended meanwhile (its connection lost, say).
    void MancheSuivante(GameScene& s) const override {
        // A departure that came in the second between the round's end and this one was held
        // as if a token still fell: it ends the game now.
        DepartApresChute(s);
        if (s.PartieTerminee == 1) return;
        Ecrit(s.LabelJeu2, s.TexteColonne(36));
        Ecrit(s.LabelJeu, " ");
        s.EtatManche = 2;
    }

    void FinPartieGagne(GameScene& s) const override { online::FinPartieGagne(s); }
    void FinPartiePerdu(GameScene& s) const override { online::FinPartiePerdu(s); }
};

}  // namespace

const Regles& ReglesJeuOnline() {
    static const ReglesDeJeuOnline regles;
    return regles;
}

}  // namespace flow
