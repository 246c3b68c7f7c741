// Endings of an online game, its points and the award that moves them into the scores.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "flow/Online.h"
#include "platform/core/NotificationCenter.h"
#include "scene/Photo.h"
#include "store/MoveCodes.h"
#include "store/Phrases.h"
#include "store/Records.h"

namespace flow::online {

namespace {

void Poste(const char* nom) { platform::NotificationCenter::defaultCenter().post(nom); }

// "NAME text" on the centre label: the name as shown (13 characters), one space, the text.
void Annonce(GameScene& s, const std::string& nom, int texte) {
    Ecrit(s.LabelDepart, store::NomPuisTexte(scene::CoupeNom(nom), s.TexteColonne(texte)));
}

int32_t Points(const GameScene& s) {
    const auto& k = s.combinaisons;
    const int32_t n = (k.CombinaisonVerticale != 0) + (k.CombinaisonHorizontale != 0) +
                      (k.CombinaisonDiagonaleBas != 0) + (k.CombinaisonDiagonaleHaut != 0);
    return n == 0 ? 1 : n;
}

// Adds the game's points to both leaderboard scores, held at the 32-bit limits.
void AjoutePoints(GameScene& s) {
    s.Score1 = store::AjoutePoints(s.Score1, s.PointsJoueur);
    s.Score2 = store::AjoutePoints(s.Score2, s.PointsAdversaire);
}

void PlanifieAttribution(GameScene& s) {
    std::weak_ptr<GameScene> w = s.self();
    s.schedule(1.0, "AttributionScore", [w] {
        if (auto scene = w.lock()) AttributionScore(*scene);
    });
}

// The game ends for good without being played out, the opponent's name and text `texte` on
// the centre label (nothing for 0). A game's result already shown stays there whatever ends
// the match after it (the Replay button goes, Quit is shown). After an abandon or a
// disconnection (`points`) the local player may take a bonus point and the points go into the
// scores.
void FinInterrompue(GameScene& s, int texte, bool points) {
    if (s.PartieTerminee == 1) return;
    // The result is on screen from the game's end until the rematch clears it.
    const bool decidee = s.PartieGagnee == 1 || s.PartiePerdue == 1;
    const std::string affiche = decidee && s.LabelDepart ? s.LabelDepart->text() : " ";
    const bool resultat = affiche.find_first_not_of(' ') != std::string::npos;
    // A game played out has its result and its points: a departure after it adds none.
    if (decidee || SerieDecidee(s)) points = false;
    s.JoueSon(s.SonOnline);
    s.EnleveRejouer();
    s.PartieTerminee = 1;
    s.JoueurActif = 0;
    s.EtapeJeu = 12;
    s.EtatManche = 1;
    EffaceDecompte(s);
    if (points) {
        if (s.ScoreJoueur != 2) {
            ++s.PointsJoueur;
            Ecrit(s.LabelPoint1, Plus(s.PointsJoueur));
        }
        AjoutePoints(s);
        PlanifieAttribution(s);
        s.MAJMultijoueur();
        Poste("reportScore");
    }
    PlaceResultat(s);
    if (texte != 0 && !resultat) {
        Annonce(s, s.Nom2, texte);
    } else {
        Ecrit(s.LabelDepart, affiche);
    }
    Ecrit(s.LabelJeu2, s.TexteColonne(72));
    Ecrit(s.LabelJeu, " ");
}

// One side's points label flies into its score, then the points and round wins go to 0.
void AnimePoints(GameScene& s, const scene::LabelPtr& label, bool joueur) {
    if (!label) return;
    std::weak_ptr<GameScene> w = s.self();
    auto zero = platform::act::run([w, joueur] {
        if (auto scene = w.lock()) {
            (joueur ? scene->PointsJoueur : scene->PointsAdversaire) = 0;
            (joueur ? scene->ScoreJoueur : scene->ScoreAdversaire) = 0;
        }
    });
    const int32_t points = joueur ? s.PointsJoueur : s.PointsAdversaire;
    if (points == 0) {
        label->runAction(platform::act::sequence({s.Zoom, s.FadeOut, zero, s.ZoomI}));
        return;
    }
    auto score = platform::act::run([w, joueur] {
        if (auto scene = w.lock()) joueur ? MAJScore1(*scene) : MAJScore2(*scene);
    });
    label->runAction(platform::act::sequence(
        {s.Zoom2, s.Deplace, s.FadeOut, score, s.DeplaceI, s.ZoomI, zero}));
    label->runAction(platform::act::sequence({s.Wait2, s.Zoom}));
    label->runAction(platform::act::sequence({s.Wait2, s.Rotate}));
}

// A game played out, won or lost: the points go into the scores, which are stored and
// reported (after a lost game too: a reload of the record, on every received move code, would
// otherwise throw the loser's points away), the award in 1 s, the announcement, the round wins
// back to 0 and Replay.
void FinPartieJouee(GameScene& s, const std::string& nom, int texte) {
    AjoutePoints(s);
    PlanifieAttribution(s);
    s.MAJMultijoueur();
    Poste("reportScore");
    Annonce(s, nom, texte);
    s.ScoreAdversaire = 0;
    s.ScoreJoueur = 0;
    s.NumeroManche = 1;
    s.EtatManche = 1;
    if (s.RejouerAdversaire == 1)
        MontreDemandeAdversaire(s);
    else
        s.DisplayRejouer();
}

// The opponent left once the game was decided: with the result shown, its departure is told
// as after any result, and moves no points.
void DepartApresResultat(GameScene& s) {
    const int32_t code = std::exchange(s.DepartRetenu, 0);
    if (code == 0) return;
    s.AttenteAdversaire = 3;
    if (code == store::kColonneQuittee)
        FinPartieQuittee(s);
    else
        FinPartieDepart(s);
}

}  // namespace

std::string Plus(int32_t n) {
    char t[16];
    std::snprintf(t, sizeof t, "+%d", n);
    return t;
}

void Recharge(GameScene& s) {
    s.InitialisationJeuOnlinejoueur();
    s.JeuOnlinejoueur();
}

void Envoie(GameScene& s) {
    s.MAJMultijoueur();
    Recharge(s);
    Poste("SendNumberMulti");
}

void BasculeDebut(GameScene& s) { s.Debut = s.Debut == 0 ? 1 : 0; }

void JoueColonneAdversaire(GameScene& s, int32_t colonne) {
    if (s.HauteurColonne(colonne) >= 6) return;
    s.AttenteAdversaire = 1;
    s.EtapeJeu = 99;  // its token falls; FinChute hands the turn over
    s.TombeColonne(colonne);
}

bool AvantPremierCoupAdversaire(const GameScene& s) {
    if (s.PartieTerminee != 0) return false;
    constexpr int32_t kDerniereEtapeDecompte = 8;  // EtapeJeu 0 to 8: round start and countdown
    const bool enJeu = s.EtatManche == 0;
    // The round is over and the next one's starting side is known (Debut already flipped):
    // the rest of the round's end, the clearing and the countdown.
    const bool finie = (enJeu && s.AttenteAdversaire == 99 && !SerieDecidee(s)) ||
                       s.EtatManche == 2 || s.EtatManche == 3 ||
                       (enJeu && s.EtapeJeu >= 0 && s.EtapeJeu <= kDerniereEtapeDecompte);
    if (finie) return s.Debut != 0;
    // The opponent's token falls (it may win the round) or its time-out has just come: when
    // that round goes to a side, the starting side flips to the opponent.
    const bool decisive = s.EtapeJeu == 20 || (s.EtapeJeu == 99 && s.TourAdversaire == 1);
    return enJeu && decisive && s.Debut == 0;
}

bool ChuteAdverse(const GameScene& s) {
    return s.PartieTerminee == 0 && s.EtatManche == 0 && s.EtapeJeu == 99 && s.TourAdversaire == 1;
}

bool RetientDepart(GameScene& s, int32_t code) {
    if (s.PartieTerminee != 0 || !(SerieDecidee(s) || ChuteAdverse(s))) return false;
    s.DepartRetenu = code;
    return true;
}

void FinDepart(GameScene& s, int32_t code) {
    if (code == 14)
        FinPartieAbandon(s);
    else if (code == store::kColonneQuittee)
        FinPartieQuittee(s);
    else
        FinPartieDeconnection(s);
}

void DepartApresChute(GameScene& s) {
    if (s.DepartRetenu == 0 || SerieDecidee(s)) return;
    s.AttenteAdversaire = 3;
    FinDepart(s, std::exchange(s.DepartRetenu, 0));
}

void MontreDemandeAdversaire(GameScene& s) {
    s.JoueSon(s.SonEncore);
    s.EnleveRejouer();
    s.DisplayRejouer2();
}

void MAJPoint1(GameScene& s) {
    s.PointsJoueur += Points(s);
    ++s.ScoreJoueur;
    Ecrit(s.LabelPoint1, Plus(s.PointsJoueur));
}

void MAJPoint2(GameScene& s) {
    s.PointsAdversaire += Points(s);
    ++s.ScoreAdversaire;
    Ecrit(s.LabelPoint2, Plus(s.PointsAdversaire));
}

void MAJScore1(GameScene& s) {
    Ecrit(s.LabelRank1, s.Score1 != 0 ? std::to_string(s.Score1) : "Score : -");
}

void MAJScore2(GameScene& s) {
    Ecrit(s.LabelRank2, s.Score2 != 0 ? std::to_string(s.Score2) : "Score : -");
}

void VerificationGameCenter(GameScene& s) {
    if (s.Score1 < 11) return;
    Poste("reportOnline1");
    if (s.Score1 < 51) return;
    Poste("reportOnline2");
    if (s.Score1 < 101) return;
    Poste("reportOnline3");
}

void AttributionScore(GameScene& s) {
    VerificationGameCenter(s);
    if (s.MaskAdversaire && s.SonPoint) {
        s.MaskAdversaire->runAction(platform::act::sequence({s.Wait, s.SonPoint}));
    }
    AnimePoints(s, s.LabelPoint1, true);
    if (s.PartieTerminee == 1) return;
    AnimePoints(s, s.LabelPoint2, false);
}

void FinPartieDepart(GameScene& s) { FinInterrompue(s, 71, false); }
void FinPartieAbandon(GameScene& s) { FinInterrompue(s, 66, true); }
void FinPartieDeconnection(GameScene& s) { FinInterrompue(s, 67, true); }
void FinPartieQuittee(GameScene& s) { FinInterrompue(s, 0, false); }

bool SerieDecidee(const GameScene& s) {
    return s.ScoreJoueur == s.MancheGagnante || s.ScoreAdversaire == s.MancheGagnante;
}

void FinSerie(GameScene& s, bool gagne, bool envoie) {
    s.ColonneRetenue = 0;  // no round follows
    BasculeDebut(s);
    s.MAJMultijoueur();
    Recharge(s);
    if (s.PartieTerminee == 0) {
        s.Fin = gagne ? Planifie(s, 2.0, "FinPartieGagne", &GameScene::FinPartieGagne)
                      : Planifie(s, 2.0, "FinPartiePerdu", &GameScene::FinPartiePerdu);
        if (envoie) Poste("SendNumberMulti");
    }
    AfficheScore(s);
}

void SuiteSerie(GameScene& s, bool envoie) {
    ProchaineManche(s);
    BasculeDebut(s);
    s.MAJMultijoueur();
    Recharge(s);
    if (envoie) Poste("SendNumberMulti");
}

void FinTempsEcoule(GameScene& s, bool envoie) {
    if (SerieDecidee(s))
        FinSerie(s, s.TourAdversaire == 1, envoie);
    else
        SuiteSerie(s, envoie);
}

void FinPartieGagne(GameScene& s) {
    if (s.PartieTerminee == 1) return;
    s.JoueSon(s.SonGagne2);
    ++s.PartieGagnee;
    FinPartieJouee(s, s.Nom1, 61);
    DepartApresResultat(s);
}

void FinPartiePerdu(GameScene& s) {
    if (s.PartieTerminee == 1) return;
    switch (s.CompteurSonPerdu) {
        case 0: s.JoueSon(s.SonPerdu), s.CompteurSonPerdu = 1; break;
        case 1: s.JoueSon(s.SonPerdu1), s.CompteurSonPerdu = 2; break;
        case 2: s.JoueSon(s.SonPerdu2), s.CompteurSonPerdu = 0; break;
        default: break;
    }
    ++s.PartiePerdue;
    FinPartieJouee(s, s.Nom2, 64);
    DepartApresResultat(s);
}

}  // namespace flow::online
