// The end-of-fall referee of the one-player game on prepared boards: the turn handed over,
// rounds won and drawn, the double-line achievement, and the mends (a strength out of
// range, a game left with its steps still pending).

#include <string>

#include "FluxFixture.h"
#include "board/BoardText.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

class Arbitre : public Partie {
protected:
    /// Puts a position on the board: columns bottom to top, as in "1121/2//..."; the last
    /// move was made by `couleur`, by the CPU when `cpu`.
    void Position(const std::string& colonnes, int couleur, bool cpu) {
        int c = 1, n = 0;
        scene->grille.Vide();
        for (char ch : colonnes) {
            if (ch == '/') {
                ++c;
                continue;
            }
            const int h = ++scene->HauteurColonne(c);
            scene->Case(c, h) = ch - '0';
            ++n;
        }
        scene->grille.NombreJetons = n;
        scene->grille.CouleurJeu = couleur;
        scene->TourAdversaire = cpu ? 1 : 0;
        scene->JoueurActif = 0;
        scene->EtapeJeu = 99;
    }
    /// Runs to the player's first move, so that the banner's labels exist.
    void AuPremierCoup() { ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; })); }
};

TEST_F(Arbitre, RoundsJudgedOnTheLastMove) {
    const std::string nulle = "112211/112211/221122/112211/221122/121212/221122";
    const struct {
        const char* nom;
        std::string colonnes;
        int couleur;
        bool cpu;
        int scoreJoueur, scoreAdversaire;  // before the move
        const char* depart;                 // centre label after it
        int total;
        std::vector<std::string> rapports;  // from the referee itself
        const char* suite;                  // the timer that follows
    } cas[] = {
        {"seven in a row", "1/1/1/1/1/1/1", 1, false, 0, 0, "You won this round !!", 7,
         {}, "MancheSuivante"},
        {"row and column", "1/1/1/1/2/2/1111", 1, false, 0, 0, "You won this round !!", 8,
         {"posted:reportDifficile2"}, "MancheSuivante"},
        {"row and column ends the game", "1/1/1/1/2/2/1111", 1, false, 1, 0, "", 8, {},
         "FinPartieGagne"},
        {"the CPU's double line", "2/2/2/2/1/1/2222", 2, true, 0, 0, "You lose this round !!", 8,
         {}, "MancheSuivante"},
        {"the CPU takes the game", "2222/1/1/1", 2, true, 0, 1, "You lose", 4, {},
         "FinPartiePerdu"},
        {"42nd token completes a line", "112211/112211/221121/112211/221122/121212/221122", 1,
         false, 0, 0, "You won this round !!", 8, {"posted:reportDifficile2"}, "MancheSuivante"},
        {"full board without a line", nulle, 2, false, 1, 1, "Deuce", 0, {}, "MancheSuivante"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Ouvre<scene::Jeu>(480, 320, 3);
        AuPremierCoup();
        scene->ScoreJoueur = c.scoreJoueur;
        scene->ScoreAdversaire = c.scoreAdversaire;
        Position(c.colonnes, c.couleur, c.cpu);
        scene->FinChute();
        EXPECT_EQ(scene->TotalCombinaisons, c.total);
        EXPECT_EQ(TexteDe(scene->LabelDepart), c.depart);
        EXPECT_NEAR(scene->LabelDepart->position().y, 16 + 8.3 * 44.8, 1e-3);
        EXPECT_EQ(scene->grille.CouleurJeu, c.couleur);  // the colour stays at a round's end
        journal.clear();
        Pendant(0.9);
        std::vector<std::string> rapports;
        for (const auto& e : journal)
            if (e.rfind("posted:", 0) == 0) rapports.push_back(e);
        EXPECT_EQ(rapports, c.rapports);
        Pendant(1.2);
        EXPECT_EQ(Compte(std::string("timer:") + c.suite), 1);
        EXPECT_EQ(Compte("posted:reportDifficile2"), c.total > 7 && !c.cpu ? 1 : 0);
        const bool nul = c.total == 0;
        EXPECT_EQ(Compte("sound:Gagne2"), nul ? 0 : 1);
        if (nul) {
            EXPECT_EQ(scene->ScoreJoueur, 1);
            EXPECT_EQ(scene->NumeroManche, 1);
            EXPECT_EQ(TexteDe(scene->LabelJeu), "Next round");
        }
    }
}

TEST_F(Arbitre, DrawShowsDeuceAndReplaysTheRoundUnderTheSameNumber) {
    Ouvre<scene::Jeu>(480, 320);
    AuPremierCoup();
    scene->NumeroManche = 2;
    Position("112211/112211/221122/112211/221122/121212/221122", 2, true);
    scene->FinChute();
    EXPECT_EQ(TexteDe(scene->LabelDepart), "Deuce");
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Draw");
    EXPECT_EQ(scene->NumeroManche, 2);
    EXPECT_EQ(TexteDe(scene->LabelScore), "0 : 0");
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 3; }, 1.1));
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 0; }, 2.1));
    EXPECT_EQ(xalvor::FormatBoardText(scene->grille), "//////");
    EXPECT_EQ(scene->EtapeJeu, 2);  // a later round shows its banner at once
    EXPECT_EQ(TexteDe(scene->LabelBut), "2nd Round");
}

TEST_F(Arbitre, TheTurnPassesBetweenPlayerAndCpu) {
    Ouvre<scene::Jeu>(480, 320);
    AuPremierCoup();
    CpuJoue({5});
    Position("1///", 1, false);
    scene->FinChute();
    EXPECT_EQ(scene->TourAdversaire, 1);
    EXPECT_EQ(scene->JoueurActif, 0);
    EXPECT_EQ(scene->grille.CouleurJeu, 2);
    EXPECT_EQ(scene->HauteurColonne(5), 1);  // the CPU has dropped at once
    EXPECT_EQ(scene->Case(5, 1), 2);
    EXPECT_EQ(TexteDe(scene->LabelJeu), "CPU is playing ...");
    Frame();
    EXPECT_EQ(scene->EtapeJeu, 13);
    EXPECT_EQ(scene->LabelTimer2->text(), "-");
    EXPECT_EQ(scene->LabelTimer2->fontName(), scene::kPoliceAvenir);

    scene->EtatChute = 1;
    scene->FinChute();
    EXPECT_EQ(scene->EtatChute, 0);
    EXPECT_EQ(scene->TourAdversaire, 0);
    EXPECT_EQ(scene->JoueurActif, 1);
    EXPECT_EQ(scene->grille.CouleurJeu, 1);
    EXPECT_EQ(scene->EtapeJeu, 9);
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Your turn");
}

// A strength that slipped past the store must not leave the player waiting for a CPU that
// never moves: the CPU plays easy, and its reports use the easy names.
TEST_F(Arbitre, AStrengthOutOfRangePlaysEasy) {
    Ouvre<scene::Jeu>(480, 320);
    AuPremierCoup();
    for (int d : {0, 7, -3}) {
        SCOPED_TRACE(d);
        scene->Difficulte = d;
        scene->Texte();
        EXPECT_EQ(scene->TexteDifficulte, "Easy");
        Frame();
        Position("1///", 1, false);
        const int avant = scene->grille.NombreJetons;
        scene->FinChute();
        EXPECT_EQ(scene->grille.NombreJetons, avant + 1);
        EXPECT_EQ(scene->cpu.CoupJoue, 1);
    }
    journal.clear();
    scene->Niveau = 4;
    scene->FinPartieGagne();
    EXPECT_EQ(TexteDe(scene->LabelDepart), "Bravo ! Easy mode completed !");
    Frame();
    EXPECT_EQ(Compte("posted:reportFacile3"), 1);
}

// Leaving a game while its ending is pending: nothing of it runs afterwards.
TEST_F(Arbitre, LeavingCancelsTheStepsThatFollowARound) {
    Ouvre<scene::Jeu>(480, 320, 4);
    AuPremierCoup();
    scene->ScoreJoueur = 1;
    Position("1111/2/2/2", 1, false);
    scene->FinChute();
    ASSERT_GE(scene->pendingTimers(), 1u);
    scene->alertViewClickedButtonAtIndex(1);
    EXPECT_EQ(scene->pendingTimers(), 0u);
    const auto ancienne = scene;
    Pendant(3);
    EXPECT_EQ(Compte("timer:FinPartieGagne"), 0);
    EXPECT_EQ(Compte("posted:reportExtreme1"), 0);
    EXPECT_EQ(ancienne->EtatManche, 0);
    EXPECT_EQ(ancienne->Niveau, 1);
    EXPECT_NE(view->scene(), ancienne.get());
}

}  // namespace
