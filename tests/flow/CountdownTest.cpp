// The start of a round: the 2 s wait, the banner with its captions, the countdown with its
// beeps, START, and the first move handed out.

#include "FluxFixture.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

// Decompte adds nothing to Partie; it only gathers the start-of-round tests under their own
// fixture name.
class Decompte : public Partie {};

// 667 x 375: U 46.875, R 63.5, M 32, T 17, ClasseEcran2 46.875, Echelle 1.2923125.
TEST_F(Decompte, BannerCountdownAndFirstMoveOfALevel) {
    // Strength 3 is what makes the level caption below read "Level 1 - Hard".
    Ouvre<scene::Jeu>(667, 375, 3);
    Frame();
    EXPECT_EQ(scene->EtapeJeu, 1);
    // 1.95 s stays just inside the 2 s wait, so EtapeJeu must still be 1 and the banner must not
    // be in the scene yet.
    Pendant(1.95);
    EXPECT_EQ(scene->EtapeJeu, 1);
    EXPECT_FALSE(Montre(scene->ImageLevel));  // no banner during the first 2 s

    // lastTimer past 2.0 here shows that the banner comes at the first frame after the wait and
    // never before it.
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }));
    EXPECT_GT(scene->lastTimer, 2.0);
    EXPECT_EQ(TexteDe(scene->LabelNiveau), "Level 1 - Hard");
    EXPECT_EQ(TexteDe(scene->LabelBut), "1st Round");
    EXPECT_EQ(TexteDe(scene->LabelDepart), "3");
    EXPECT_EQ(Compte("sound:Beep11"), 1);
    // At this size the START letters sit in pairs around the centre x 187.5: the inner pair at
    // 187.5 ± 51.5625 and the outer pair at 187.5 ± 101.953125, all on the same y as the countdown
    // label.
    const struct {
        platform::NodePtr n;
        double x, y;
    } places[] = {{scene->LabelDepart, 187.5, 297.59375},
                  {scene->LabelDepartN(1), 85.546875, 297.59375},
                  {scene->LabelDepartN(2), 135.9375, 297.59375},
                  {scene->LabelDepartN(3), 239.0625, 297.59375},
                  {scene->LabelDepartN(4), 289.453125, 297.59375},
                  {scene->LabelNiveau, 187.5, 443.5625},
                  {scene->LabelBut, 187.5, 386.4125},
                  {scene->ImageLevel, 187.5, 426.1}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.n->name());
        EXPECT_TRUE(p.n->inScene());
        EXPECT_NEAR(p.n->position().x, p.x, 1e-3);
        EXPECT_NEAR(p.n->position().y, p.y, 1e-3);
    }
    EXPECT_NEAR(scene->LabelDepart->fontSize(), 41.625, 1e-3);
    EXPECT_NEAR(scene->LabelNiveau->fontSize(), 20.8125, 1e-3);
    EXPECT_NEAR(scene->LabelBut->fontSize(), 33.125, 1e-3);
    EXPECT_NEAR(scene->ImageLevel->xScale(), 0.43 * 1.2923125, 1e-5);
    // The countdown label at z 100 is drawn over the banner image at z 50.
    EXPECT_EQ(scene->ImageLevel->zPosition(), 50);
    EXPECT_EQ(scene->LabelDepart->zPosition(), 100);

    // What the centre label shows, frame by frame, until the player's clock runs.
    std::vector<std::string> vus{"3"};
    // Only changes of text are recorded, so a blank that lasts several frames between two digits
    // appears once in the list.
    ASSERT_TRUE(JusquA([&] {
        const auto t = TexteDe(scene->LabelDepart);
        if (t != vus.back()) vus.push_back(t);
        // When the centre shows "A", the two labels on each side must complete the word, read left
        // to right as N1 N2 A N3 N4.
        if (t == "A") {
            EXPECT_EQ(TexteDe(scene->LabelDepartN(1)) + TexteDe(scene->LabelDepartN(2)) + t +
                          TexteDe(scene->LabelDepartN(3)) + TexteDe(scene->LabelDepartN(4)),
                      "START");
        }
        return scene->EtapeJeu == 10;
    }));
    // Each digit is blanked before the next one, and START is blanked before the clock starts,
    // which gives the eight texts in this order.
    EXPECT_EQ(vus, (std::vector<std::string>{"3", "", "2", "", "1", "", "A", ""}));
    // There is one Beep11 for each of the three digits and a single Beep14 for START.
    EXPECT_EQ(Compte("sound:Beep11"), 3);
    EXPECT_EQ(Compte("sound:Beep14"), 1);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(TexteDe(scene->LabelDepartN(n)), "");
    EXPECT_FALSE(Montre(scene->ImageLevel));
    EXPECT_FALSE(Montre(scene->LabelNiveau));
    EXPECT_FALSE(Montre(scene->LabelBut));
    EXPECT_TRUE(Montre(scene->LabelDepart));

    // The player opens the first round with the clock running.
    EXPECT_EQ(scene->JoueurActif, 1);
    EXPECT_EQ(scene->TourAdversaire, 0);
    EXPECT_EQ(scene->PremierJoueur, 1);
    EXPECT_EQ(scene->grille.CouleurJeu, scene->CouleurJoueur);
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Your turn");
    ASSERT_TRUE(Montre(scene->LabelTimer2));
    // The level 1 move clock starts at 20 s, so after 0.5 s it reads 19.5.
    EXPECT_EQ(scene->LabelTimer2->text(), "20.0");
    EXPECT_EQ(scene->LabelTimer2->fontName(), scene::kPoliceCopperplate);
    EXPECT_NEAR(scene->LabelTimer2->position().x, 321.775, 1e-3);
    EXPECT_NEAR(scene->LabelTimer2->position().y, 66.35, 1e-3);
    EXPECT_NEAR(scene->LabelTimer2->fontSize(), 38.25, 1e-3);
    Pendant(0.5);
    EXPECT_EQ(scene->LabelTimer2->text(), "19.5");
}

TEST_F(Decompte, ALateFramePassesSeveralPhasesAtOnce) {
    Ouvre<scene::JeuDouble>(480, 320);
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }));
    EXPECT_EQ(TexteDe(scene->LabelNiveau), "Part 1");
    EXPECT_EQ(TexteDe(scene->LabelBut), "1st Round");
    journal.clear();
    // A single frame placed at 3.7 s crosses several countdown phases, so EtapeJeu jumps from 2 to
    // 5 and only one Beep11 is logged after the clear.
    Frame(3.7 - scene->lastTimer);  // the next frame comes at 3.7 s
    EXPECT_EQ(scene->EtapeJeu, 5);
    EXPECT_EQ(TexteDe(scene->LabelDepart), "");  // "2" written and blanked in the same frame
    EXPECT_EQ(Compte("sound:Beep11"), 1);
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 6; }));
    EXPECT_EQ(TexteDe(scene->LabelDepart), "1");
    // The "1" appears at the first frame after 4 s, so lastTimer falls between 4.0 and 4.04.
    EXPECT_GT(scene->lastTimer, 4.0);
    EXPECT_LT(scene->lastTimer, 4.04);
}

// In these cases the level shown is w - 1, round n = 2w - 1 reads "Last Round", and w 6 leaves
// both captions empty.
TEST_F(Decompte, RoundCaptionsFollowTheWinsNeeded) {
    Ouvre<scene::Jeu>(480, 320, 2);
    const struct {
        int w, n;
        const char* niveau;
        const char* manche;
    } cas[] = {{4, 5, "Level 3 - Medium", "5th Round"}, {4, 7, "Level 3 - Medium", "Last Round"},
               {2, 3, "Level 1 - Medium", "Last Round"}, {2, 2, "Level 1 - Medium", "2nd Round"},
               {5, 8, "Level 4 - Medium", "8th Round"}, {6, 1, "", ""}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.manche);
        scene->MancheGagnante = c.w;
        scene->NumeroManche = c.n;
        // Depart is called directly, without a frame, and the captions are read straight after it.
        scene->Depart();
        EXPECT_EQ(TexteDe(scene->LabelNiveau), c.niveau);
        EXPECT_EQ(TexteDe(scene->LabelBut), c.manche);
    }
}

}  // namespace
