// Two players on one device: a drawn round played to the last cell, and a series of games
// to four cups with its Replay.

#include "FluxFixture.h"
#include "board/BoardText.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

// Serie adds nothing to Partie; it only groups the two-player series tests under one name.
class Serie : public Partie {};

TEST_F(Serie, DrawnRoundIsReplayedUnderTheSameNumber) {
    Ouvre<scene::JeuDouble>(480, 320);
    // Forty-two column digits, one per cell of the seven-column board, which end with the board
    // full and no line, so the round is a draw.
    const std::string coups = "131121131522322527334344544755657666667747";
    for (char c : coups) {
        // Each tap waits until the scene reports JoueurActif 1 at step 10, and the next one waits
        // for the fall to end, so no tap lands while a token is still dropping.
        ASSERT_TRUE(JusquA([&] { return scene->JoueurActif == 1 && scene->EtapeJeu == 10; }));
        Tap(Colonne(c - '0'));
        ASSERT_TRUE(AttendFinChute());
    }
    EXPECT_EQ(scene->grille.NombreJetons, 42);
    EXPECT_EQ(TexteDe(scene->LabelDepart), "Deuce");
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Draw");
    EXPECT_EQ(TexteDe(scene->LabelScore), "0 : 0");
    EXPECT_EQ(scene->NumeroManche, 1);
    // Within 3.2 s the round starts over, with EtatManche back at 0 and step 1, and the board
    // emptied as the next check shows.
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 0 && scene->EtapeJeu == 1; }, 3.2));
    EXPECT_EQ(xalvor::FormatBoardText(scene->grille), "//////");
    Pendant(1.9);
    EXPECT_EQ(scene->EtapeJeu, 1);  // a drawn first round waits 2 s again
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }, 0.2));
    EXPECT_EQ(TexteDe(scene->LabelBut), "1st Round");
}

// 480 x 320: U 40, R 44.8, M 32, no screen class.
TEST_F(Serie, FourCupsEndTheSeriesAndReplayStartsAnother) {
    Ouvre<scene::JeuDouble>(480, 320);
    // Player 1 wins games 1 and 3 and player 2 wins games 2, 4, 5 and 6, so player 2's fourth cup
    // comes with the sixth game and ends the series.
    const int gagnants[] = {1, 2, 1, 2, 2, 2};
    for (int partie = 0; partie < 6; ++partie) {
        SCOPED_TRACE(partie + 1);
        ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }, 12));
        EXPECT_EQ(TexteDe(scene->LabelNiveau), "Part " + std::to_string(partie + 1));
        EXPECT_EQ(TexteDe(scene->LabelBut), "1st Round");
        const int g = gagnants[partie];
        GagnePartie(g);
        const char* const nom = g == 1 ? "Player 1" : "Player 2";
        // Only the first five games leave the series open: each shows Continue, moves Niveau on to
        // the next game and waits for the button.
        if (partie < 5) {
            EXPECT_EQ(TexteDe(scene->LabelDepart), std::string(nom) + " you win !!");
            EXPECT_EQ(TexteDe(scene->LabelRejouer), "Continue");
            EXPECT_EQ(scene->Niveau, partie + 2);
            EXPECT_EQ(scene->NumeroManche, 1);
            EXPECT_EQ(scene->FinJeu, 0);
            ToucheBouton();
        }
    }
    EXPECT_EQ(scene->CoupesJoueur, 2);
    EXPECT_EQ(scene->CoupesAdversaire, 4);
    const struct {
        int n;
        double x;
    } coupes[] = {{1, 50}, {2, 70}, {5, 250}, {6, 270}, {7, 290}, {8, 310}};
    for (const auto& c : coupes) {
        SCOPED_TRACE(c.n);
        ASSERT_TRUE(Montre(scene->ImageCoupe(c.n)));
        EXPECT_NEAR(scene->ImageCoupe(c.n)->position().x, c.x, 1e-4);
        EXPECT_NEAR(scene->ImageCoupe(c.n)->position().y, 419.2, 1e-4);
    }
    // Slot 3 stays hidden because player 1 holds only two cups.
    EXPECT_FALSE(Montre(scene->ImageCoupe(3)));
    EXPECT_EQ(TexteDe(scene->LabelDepart), "Player 2 Well done !!");
    EXPECT_EQ(scene->FinJeu, 1);
    EXPECT_EQ(TexteDe(scene->LabelRejouer), "Restart");

    // Restart clears every cup, goes back to the first game and sets DureeTimer to 30 before the
    // next banner.
    ToucheBouton();
    Frame();
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(Montre(scene->ImageCoupe(n))) << n;
    EXPECT_EQ(scene->CoupesJoueur + scene->CoupesAdversaire, 0);
    EXPECT_EQ(scene->Niveau, 1);
    EXPECT_EQ(scene->DureeTimer, 30);
    EXPECT_EQ(TexteDe(scene->LabelJeu), "New game");
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }, 4.2));
    EXPECT_EQ(TexteDe(scene->LabelNiveau), "Part 1");
    GagnePartie(2);
    // Player 2's first cup of the new series shows in slot 5 again.
    EXPECT_TRUE(Montre(scene->ImageCoupe(5)));
    EXPECT_EQ(scene->CoupesAdversaire, 1);
}

}  // namespace
