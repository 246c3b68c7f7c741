// Two players on one device: alternating first mover, one clock for both, rounds, and a
// series of games in which each game won earns a cup and four cups end the series.

#include <string>

#include "flow/Flux.h"
#include "store/Phrases.h"

namespace flow {

namespace {

class ReglesDeJeuDouble : public Regles {
public:
    void NouvellePartie(GameScene& s) const override {
        RepartDuDebut(s, 8, 30);
        s.CoupesJoueur = s.CoupesAdversaire = 0;
    }

    void Legendes(GameScene& s) const override {
        if (s.MancheGagnante != 2) return;
        Ecrit(s.LabelNiveau, s.TexteColonne(59) + " " + std::to_string(s.Niveau));
        Ecrit(s.LabelBut, LegendeManche(s, s.MancheGagnante, s.NumeroManche));
    }
    Coef TailleBut() const override { return {.t = 2.25, .s = -0.2, .c4 = -0.125}; }

    void PremierCoup(GameScene& s) const override {
        EffaceDecompte(s);
        s.JoueurActif = 1;
        s.EtapeJeu = 9;
        if (s.PremierJoueur != 0) {
            s.PremierJoueur = 0;
            s.TourAdversaire = 1;
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 2 : 1;
            Ecrit(s.LabelJeu, s.TexteColonne(57));
        } else {
            s.PremierJoueur = 1;
            s.TourAdversaire = 0;
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 1 : 2;
            Ecrit(s.LabelJeu, s.TexteColonne(56));
        }
    }

    // The player to move loses the round.
    void TempsEcoule(GameScene& s) const override {
        Ecrit(s.LabelJeu, s.TexteColonne(49));
        PlaceResultat(s);
        ++(s.TourAdversaire != 0 ? s.ScoreJoueur : s.ScoreAdversaire);
        if (s.ScoreJoueur == s.MancheGagnante || s.ScoreAdversaire == s.MancheGagnante) {
            if (s.TourAdversaire == 1)
                Planifie(s, 2.0, "FinPartieGagne", &GameScene::FinPartieGagne);
            else
                Planifie(s, 2.0, "FinPartiePerdu", &GameScene::FinPartiePerdu);
            AfficheScore(s);
            s.ScoreJoueur = s.ScoreAdversaire = 0;
        } else {
            ProchaineManche(s);
        }
    }

    void TourSuivant(GameScene& s) const override {
        const bool joueur2 = s.TourAdversaire == 1;
        s.TourAdversaire = joueur2 ? 0 : 1;
        s.JoueurActif = 1;
        Ecrit(s.LabelJeu, s.TexteColonne(joueur2 ? 56 : 57));
        s.EtapeJeu = 9;
    }

    // A round won is told only by the sound and the score line.
    void MancheGagnee(GameScene& s) const override {
        if (!CompteMancheGagnee(s)) ProchaineManche(s);
    }

    void FinPartieGagne(GameScene& s) const override { Gagnant(s, s.CoupesJoueur, 1, 56); }
    void FinPartiePerdu(GameScene& s) const override { Gagnant(s, s.CoupesAdversaire, 5, 57); }

private:
    // The winner's cup, text and button; `premiere` is the winner's first cup, `nom` the
    // text of the winner's name.
    static void Gagnant(GameScene& s, int32_t& coupes, int premiere, int nom) {
        const int32_t k = coupes < 0 ? 0 : coupes > 3 ? 3 : coupes;
        coupes = k + 1;
        if (k < 3) {
            Ecrit(s.LabelDepart, store::NomPuisTexte(s.TexteColonne(nom), s.TexteColonne(61)));
            s.NumeroManche = 1;
            ++s.Niveau;
            AfficheCoupe(s, premiere + k);
            s.EtatManche = 1;
            s.DisplayContinuer();
        } else {
            Ecrit(s.LabelDepart, store::NomPuisTexte(s.TexteColonne(nom), s.TexteColonne(62)));
            AfficheCoupe(s, premiere + 3);
            s.FinJeu = 1;
            s.EtatManche = 1;
            s.DisplayRejouer();
        }
    }
};

}  // namespace

const Regles& ReglesJeuDouble() {
    static const ReglesDeJeuDouble regles;
    return regles;
}

}  // namespace flow
