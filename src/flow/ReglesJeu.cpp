// One player against the CPU: alternating first mover, the CPU's moves, rounds, the four
// levels with their cups, and the achievement reports.

#include <functional>
#include <string>
#include <utility>

#include "cpu/AdversaireAuto.h"
#include "flow/Flux.h"
#include "platform/core/NotificationCenter.h"
#include "platform/system/Random.h"

namespace flow {

namespace {

// The CPU drops through the scene's own move path and draws from the platform's source.
class HoteCpu : public xalvor::CpuHost {
public:
    // The reference is to the scene whose CPU is playing, so a host made in JoueCpu must not
    // outlive that call.
    explicit HoteCpu(GameScene& s) : s_(s) {}
    void TombeColonne(int c) override { s_.TombeColonne(c); }

private:
    GameScene& s_;
};

class AleaPlateforme : public xalvor::RandomSource {
public:
    uint32_t uniform32() override { return platform::uniform32(); }
};

// Report names by strength (1..4).
const char* const kMode[4] = {"Facile", "Normal", "Difficile", "Extreme"};

// The report name joins "report", the strength's name and k: strength 2 with k 1 gives
// "reportNormal1". kMode is indexed by DifficulteJouee(s) - 1, so that value must lie in 1..4.
void Rapport(const GameScene& s, int k) {
    const std::string nom = std::string("report") + kMode[DifficulteJouee(s) - 1] +
                            std::to_string(k);
    platform::NotificationCenter::defaultCenter().post(nom);
}

// A function-local static shared by every scene: empty by default, so JoueCpu asks the real CPU,
// until RemplaceCpu stores a chooser.
std::function<int(const GameScene&)>& ChoixImpose() {
    static std::function<int(const GameScene&)> choix;
    return choix;
}

// Any colour other than 1 gives 1: 2 gives 1, and so does 0.
int32_t Adversaire(int32_t couleurJoueur) { return couleurJoueur == 1 ? 2 : 1; }

class ReglesDeJeu : public Regles {
public:
    void ApresRedemarrage(GameScene& s) const override {
        Ecrit(s.LabelCoupeRound, ": " + std::to_string(s.MancheGagnante));
    }

    void NouvellePartie(GameScene& s) const override { RepartDuDebut(s, 4, 20); }

    void Legendes(GameScene& s) const override {
        const int32_t w = s.MancheGagnante;
        // The legend shows only for 2 to 5 wins needed, and the level number shown is one less: w
        // 3 shows 2.
        if (w < 2 || w > 5) return;
        Ecrit(s.LabelNiveau, s.TexteColonne(37) + " " + std::to_string(w - 1) + " - " +
                                 s.TexteDifficulte);
        Ecrit(s.LabelBut, LegendeManche(s, w, s.NumeroManche));
    }

    // The warning at 3 s left needs at most 3 wins needed, the one at 2 s at most 4.
    int32_t BipTrois() const override { return 3; }
    int32_t BipDeux() const override { return 4; }

    void PremierCoup(GameScene& s) const override {
        EffaceDecompte(s);
        // PremierJoueur flips every round, so the first mover alternates: when set, the CPU opens
        // and the flag is cleared for the player to open the next round.
        if (s.PremierJoueur != 0) {
            s.PremierJoueur = 0;
            s.JoueurActif = 0;
            s.TourAdversaire = 1;
            s.grille.CouleurJeu = Adversaire(s.CouleurJoueur);
            Ecrit(s.LabelJeu, s.TexteColonne(22));
            s.EtapeJeu = 12;
            // Step 12 makes the next frame replace the clock with a dash, while the CPU's token is
            // dropped at once.
            JoueCpu(s);
        } else {
            s.PremierJoueur = 1;
            s.TourAdversaire = 0;
            s.JoueurActif = 1;
            s.grille.CouleurJeu = s.CouleurJoueur == 1 ? 1 : 2;
            s.EtapeJeu = 9;
            Ecrit(s.LabelJeu, s.TexteColonne(23));
        }
    }

    void TempsEcoule(GameScene& s) const override {
        // The move clock runs only in the player's turn (step 9), so a time-out here always scores
        // for the CPU.
        ++s.ScoreAdversaire;
        if (s.ScoreAdversaire == s.MancheGagnante) {
            PlaceResultat(s);
            Ecrit(s.LabelDepart, s.TexteColonne(24));
            Ecrit(s.LabelJeu, s.TexteColonne(49));
            ++s.NumeroManche;
            AfficheScore(s);
            // Both scores are cleared only after AfficheScore has shown the final ones; the lost
            // ending follows 2 s later.
            s.ScoreJoueur = s.ScoreAdversaire = 0;
            Planifie(s, 2.0, "FinPartiePerdu", &GameScene::FinPartiePerdu);
        } else {
            Ecrit(s.LabelJeu, s.TexteColonne(49));
            ProchaineManche(s);
        }
    }

    bool GardeTotal() const override { return true; }

    void TourSuivant(GameScene& s) const override {
        if (s.TourAdversaire == 1) {
            s.TourAdversaire = 0;
            s.JoueurActif = 1;
            Ecrit(s.LabelJeu, s.TexteColonne(23));
            s.EtapeJeu = 9;
        } else {
            s.TourAdversaire = 1;
            Ecrit(s.LabelJeu, s.TexteColonne(22));
            s.EtapeJeu = 12;
            JoueCpu(s);
        }
    }

    void MancheGagnee(GameScene& s) const override {
        // The side whose turn it is made the winning line, read before CompteMancheGagnee runs.
        const bool cpu = s.TourAdversaire == 1;
        // When CompteMancheGagnee returns true, no next round is started here.
        if (CompteMancheGagnee(s)) {
            if (cpu) Ecrit(s.LabelDepart, s.TexteColonne(24));
            return;
        }
        if (cpu) {
            Ecrit(s.LabelDepart, s.TexteColonne(26));
        } else {
            Ecrit(s.LabelDepart, s.TexteColonne(25));
            // Only the player's round wins can trigger the combination report.
            CombiReport(s);
        }
        ProchaineManche(s);
    }

    void FinPartiePerdu(GameScene& s) const override {
        s.JoueSon(s.SonPerdu);
        s.EtatManche = 1;
        s.FinJeu = 1;
        s.DisplayRejouer();
    }

    void FinPartieGagne(GameScene& s) const override {
        s.JoueSon(s.SonGagne2);
        // The level is clamped to 1..4: Niveau 0 counts as 1 and 7 as 4.
        const int32_t niveau = s.Niveau < 1 ? 1 : s.Niveau > 4 ? 4 : s.Niveau;
        if (niveau < 4) {
            static constexpr int32_t kDurees[3] = {10, 5, 2};
            Ecrit(s.LabelDepart, s.TexteColonne(28 + niveau));
            s.Niveau = niveau + 1;
            ++s.MancheGagnante;
            // Move time by level just won: winning level 1 gives 10 s, level 2 gives 5 s, level 3
            // gives 2 s.
            s.DureeTimer = kDurees[niveau - 1];
            s.NumeroManche = 1;
            // Report 1 follows only the first level won; report 3 follows the fourth.
            if (niveau == 1) Rapport(s, 1);
            AfficheCoupe(s, niveau);
            s.EtatManche = 1;
            s.DisplayContinuer();
        } else {
            AfficheCoupe(s, 4);
            Ecrit(s.LabelDepart, s.TexteColonne(31 + DifficulteJouee(s)));
            Rapport(s, 3);
            s.EtatManche = 1;
            s.FinJeu = 1;
            s.DisplayRejouer();
        }
        CombiReport(s);
    }

    void CombiReport(GameScene& s) const override {
        // Report 2 is posted once more than 7 combinations are counted, for instance at 8.
        if (s.TotalCombinaisons > 7) Rapport(s, 2);
    }

private:
    // The CPU's move, at the strength stored (easy when the stored one is out of range, so
    // that the game never waits for a move that does not come).
    static void JoueCpu(GameScene& s) {
        // With a chooser set, its column is dropped directly, without AdversaireAuto or the random
        // source.
        if (ChoixImpose()) {
            s.cpu.Vide();
            s.cpu.CoupJoue = 1;
            s.TombeColonne(ChoixImpose()(s));
            return;
        }
        // The host and random source are locals that live only for this call.
        HoteCpu hote(s);
        AleaPlateforme alea;
        xalvor::AdversaireAuto(s.grille, DifficulteJouee(s), s.CouleurJoueur, s.cpu, hote, alea);
    }
};

}  // namespace

// Passing an empty function gives the moves back to the real CPU.
void RemplaceCpu(std::function<int(const GameScene&)> choix) { ChoixImpose() = std::move(choix); }

// A single shared rule object for every one-player scene, created on first use.
const Regles& ReglesJeu() {
    static const ReglesDeJeu regles;
    return regles;
}

}  // namespace flow
