// Online play's branches of the shared flow. The banner, the clock label and the status
// lines are the online scene's own; the opponent watches, the rematch, the online referee,
// points and endings are STAND-INS (marked below) until online play replaces them.

#include "flow/Flux.h"

namespace flow {

namespace {

class ReglesDeJeuOnline : public Regles {
public:
    bool Arrete(const GameScene& s) const override { return s.PartieTerminee == 1; }
    const char* HorlogeAuRedemarrage() const override { return "-"; }
    void DebutManche(GameScene& s) const override { Ecrit(s.LabelJeu2, " "); }

    void Legendes(GameScene& s) const override {
        if (s.MancheGagnante != 2) return;
        Ecrit(s.LabelBut, LegendeManche(s, s.MancheGagnante, s.NumeroManche));
    }
    double RangeeBut() const override { return 6.75; }
    Coef TailleResultat() const override {
        return {.t = 1.2, .c1 = -0.1, .c2 = -0.1, .c3 = -0.1, .c4 = -0.1};
    }

    void MancheSuivante(GameScene& s) const override {
        Ecrit(s.LabelJeu2, s.TexteColonne(36));
        Ecrit(s.LabelJeu, " ");
        s.EtatManche = 2;
    }

    // STAND-IN (online play): the stored starting side opens the round.
    void PremierCoup(GameScene& s) const override {
        EffaceDecompte(s);
        if (s.Debut != 0) {
            s.TourAdversaire = 1;
            s.JoueurActif = 0;
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 2 : 1;
            s.EtapeJeu = 11;
            Ecrit(s.LabelJeu2, s.TexteColonne(63));
        } else {
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 1 : 2;
            s.JoueurActif = 1;
            s.TourAdversaire = 0;
            s.EtapeJeu = 9;
            Ecrit(s.LabelJeu, " ");
            Ecrit(s.LabelJeu2, s.TexteColonne(51));
        }
    }

    // STAND-IN (online play): the round goes to the opponent, nothing is sent.
    void TempsEcoule(GameScene& s) const override {
        Ecrit(s.LabelJeu2, s.TexteColonne(49));
        Ecrit(s.LabelJeu, " ");
        Planifie(s, 1.0, "MancheSuivante", &GameScene::MancheSuivante);
    }

    // STAND-IN (online play): the turn passes between the two sides.
    void TourSuivant(GameScene& s) const override {
        const bool adversaire = s.TourAdversaire == 1;
        s.TourAdversaire = adversaire ? 0 : 1;
        s.JoueurActif = adversaire ? 1 : 0;
        s.EtapeJeu = adversaire ? 9 : 11;
    }

    // STAND-IN (online play): the round ends without points.
    void Nulle(GameScene& s) const override {
        Planifie(s, 1.0, "MancheSuivante", &GameScene::MancheSuivante);
    }
    void MancheGagnee(GameScene& s) const override {
        s.JoueurActif = 0;
        s.JoueSon(s.SonGagne);
        Planifie(s, 1.0, "MancheSuivante", &GameScene::MancheSuivante);
    }
    void FinPartieGagne(GameScene& s) const override { s.EtatManche = 1; }
    void FinPartiePerdu(GameScene& s) const override { s.EtatManche = 1; }
};

}  // namespace

const Regles& ReglesJeuOnline() {
    static const ReglesDeJeuOnline regles;
    return regles;
}

}  // namespace flow
