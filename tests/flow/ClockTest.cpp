// The move clock: its warning ticks by level, the time-out and what it gives the other side.

#include "FluxFixture.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

class Horloge : public Partie {
protected:
    /// Runs to the local side's running clock, then until its time-out.
    double JusquAuTempsEcoule() {
        EXPECT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
        journal.clear();
        double fin = 0;
        EXPECT_TRUE(JusquA(
            [&] {
                if (scene->EtapeJeu == 10) fin = scene->lastTimer;
                return scene->EtapeJeu == 11;
            },
            35));
        return fin;
    }
};

TEST_F(Horloge, TimeOutAtEachLevelTicksAsTheLevelAllows) {
    const struct {
        int niveau, w, duree, bips;
    } niveaux[] = {{1, 2, 20, 3}, {2, 3, 10, 3}, {3, 4, 5, 2}, {4, 5, 2, 1}};
    for (const auto& n : niveaux) {
        SCOPED_TRACE(n.niveau);
        Ouvre<scene::Jeu>(480, 320);
        scene->Niveau = n.niveau;
        scene->MancheGagnante = n.w;
        scene->DureeTimer = n.duree;
        const double dernier = JusquAuTempsEcoule();
        EXPECT_LE(dernier, n.duree - 0.01);  // still running at the last frame before
        EXPECT_GT(scene->lastTimer, n.duree - 0.01);
        EXPECT_EQ(Compte("sound:Beep13"), n.bips);
        EXPECT_EQ(Compte("sound:Beep17"), 1);
        EXPECT_EQ(scene->LabelTimer2->text(), "0");
        EXPECT_EQ(TexteDe(scene->LabelJeu), "Time's up ...");
        EXPECT_EQ(scene->JoueurActif, 0);
        EXPECT_EQ(scene->ScoreAdversaire, 1);
        EXPECT_EQ(scene->NumeroManche, 2);
        EXPECT_EQ(TexteDe(scene->LabelScore), "0 : 1");
        Pendant(1.05);
        EXPECT_EQ(TexteDe(scene->LabelJeu), "Next round");
        EXPECT_EQ(Compte("timer:MancheSuivante"), 1);
        Frame();
        EXPECT_EQ(scene->EtatManche, 3);  // the restart step has begun the clearing
    }
}

// The time left is single precision: 20 - 16.99 is stored as 3.01f, just under 3.01, so
// that frame ticks (likewise at 2.01f and 1.01f).
TEST_F(Horloge, TickAtTheFrameWhoseTimeLeftRoundsToTheThreshold) {
    const struct {
        double ecoule;
        int bip;  // the tick that this frame must play
    } cas[] = {{16.99, 0}, {17.99, 1}, {18.99, 2}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ecoule);
        Ouvre<scene::Jeu>(480, 320);
        ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
        for (int i = 0; i < c.bip; ++i) scene->BipTimer[size_t(i)] = 1;
        scene->TimeTimer = view->now() + 1.0 / 60 - c.ecoule;
        journal.clear();
        Frame();
        ASSERT_EQ(scene->TempsRestant, static_cast<float>(20 - c.ecoule));
        EXPECT_EQ(scene->BipTimer[size_t(c.bip)], 1);
        EXPECT_EQ(Compte("sound:Beep13"), 1);
    }
}

TEST_F(Horloge, SixtySecondsMeansNoLimit) {
    Ouvre<scene::Jeu>(480, 320);
    scene->DureeTimer = 60;
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
    journal.clear();
    Pendant(75);
    EXPECT_EQ(scene->EtapeJeu, 10);
    EXPECT_EQ(scene->JoueurActif, 1);
    EXPECT_EQ(scene->LabelTimer2->text(), "-");
    EXPECT_EQ(Compte("sound:Beep13") + Compte("sound:Beep17"), 0);
}

TEST_F(Horloge, TimeOutThatLosesTheGameWaitsTwoSecondsForTheEnding) {
    Ouvre<scene::Jeu>(667, 375);
    scene->ScoreJoueur = 1;
    scene->ScoreAdversaire = 1;
    JusquAuTempsEcoule();
    EXPECT_EQ(TexteDe(scene->LabelDepart), "You lose");
    EXPECT_NEAR(scene->LabelDepart->position().y, 510.2375, 1e-3);
    EXPECT_NEAR(scene->LabelDepart->fontSize(), 20.4, 1e-4);
    EXPECT_EQ(TexteDe(scene->LabelScore), "1 : 2");
    EXPECT_EQ(scene->ScoreJoueur + scene->ScoreAdversaire, 0);
    Pendant(1.95);
    EXPECT_EQ(scene->EtatManche, 0);
    Pendant(0.1);
    EXPECT_EQ(Compte("timer:FinPartiePerdu"), 1);
    EXPECT_EQ(Compte("sound:Perdu"), 1);
    EXPECT_EQ(scene->EtatManche, 1);
    EXPECT_EQ(scene->FinJeu, 1);
    EXPECT_EQ(TexteDe(scene->LabelRejouer), "Restart");
    EXPECT_EQ(TexteDe(scene->LabelJeu), "");
}

TEST_F(Horloge, SecondPlayerOutOfTimeGivesTheGameToTheFirst) {
    Ouvre<scene::JeuDouble>(480, 320);
    scene->ScoreJoueur = 1;
    Joue(4);  // player 1; then player 2 lets the clock run out
    ASSERT_TRUE(JusquA([&] { return scene->TourAdversaire == 1; }));
    JusquAuTempsEcoule();
    EXPECT_EQ(Compte("sound:Beep13"), 3);  // 30 s per move: the three ticks
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Time's up ...");
    EXPECT_EQ(TexteDe(scene->LabelDepart), "");
    EXPECT_EQ(TexteDe(scene->LabelScore), "2 : 0");
    Pendant(2.05);
    EXPECT_EQ(Compte("timer:FinPartieGagne"), 1);
    EXPECT_EQ(TexteDe(scene->LabelDepart), "Player 1 you win !!");
    EXPECT_TRUE(Montre(scene->ImageCoupe(1)));
    EXPECT_EQ(TexteDe(scene->LabelRejouer), "Continue");
}

}  // namespace
