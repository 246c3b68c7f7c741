// Column input in scripted games: choosing, sliding, lifting, the dead zones and full columns.

#include <gtest/gtest.h>

#include "PartieFixture.h"

namespace {

using namespace scenetest;
using platform::Point;

class Input : public PartieTest {
protected:
    std::vector<int> Choisies() const {
        return {scene->ColonneChoisie.begin(), scene->ColonneChoisie.end()};
    }
    // Columns whose highlight rectangle is on the scene.
    std::vector<int> Eclairees() const {
        std::vector<int> v;
        for (int n = 1; n <= 7; ++n)
            if (const auto& f = scene->ShapeColonne[size_t(n - 1)]; f && f->inScene()) v.push_back(n);
        return v;
    }
    bool ApercuVisible(int c) {
        const int r = scene->HauteurColonne(c) + 1;
        return r <= 6 && scene->Jeton(c, r) && scene->Jeton(c, r)->inScene();
    }
    // Fills column c to the top without dropping tokens (a played-out column).
    void Remplit(int c) {
        for (int r = 1; r <= 6; ++r) scene->Case(c, r) = 1 + r % 2;
        scene->HauteurColonne(c) = 6;
    }
};

TEST_F(Input, TapCommitsTheTouchedColumnOnly) {
    Ouvre(480, 320);
    std::vector<int> attendu(7, 0);
    for (int n : {1, 4, 7}) {
        SCOPED_TRACE(n);
        const int couleur = scene->grille.CouleurJeu;
        Tap(Colonne(n));
        attendu[size_t(n - 1)] = 1;
        EXPECT_EQ(Hauteurs(), attendu);
        EXPECT_EQ(scene->Case(n, 1), couleur);
        EXPECT_EQ(scene->JoueurActif, 0);
        EXPECT_EQ(scene->EtapeJeu, 99);
        EXPECT_EQ(scene->CodeContact, n);
        EXPECT_EQ(Choisies(), std::vector<int>(7, 0));
        EXPECT_TRUE(Eclairees().empty());
        EXPECT_TRUE(scene->Jeton(n, 1)->inScene());  // released, not cleared as a preview
        // A touch while the token falls does nothing.
        Tap(Colonne(n == 7 ? 6 : n + 1));
        EXPECT_EQ(Hauteurs(), attendu);
        ASSERT_TRUE(AttendTour());
    }
}

TEST_F(Input, SlideCarriesTheChoiceAndLiftCommitsTheLastColumn) {
    Ouvre(480, 320);
    Down(Colonne(3));
    EXPECT_EQ(Eclairees(), std::vector<int>{3});
    EXPECT_TRUE(ApercuVisible(3));
    Move(Colonne(4));
    Move(Colonne(5));
    EXPECT_EQ(Choisies(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Eclairees(), std::vector<int>{5});
    EXPECT_FALSE(ApercuVisible(3));
    EXPECT_FALSE(ApercuVisible(4));
    EXPECT_TRUE(ApercuVisible(5));
    Move(Colonne(5));  // still in the chosen column: nothing changes
    EXPECT_EQ(Eclairees(), std::vector<int>{5});
    Up(Colonne(5));
    EXPECT_EQ(Hauteurs(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0}));
}

// A point where a touch-down chooses nothing, or where a lift after choosing commits nothing.
struct Endroit {
    const char* nom;
    double x, y;  // x in column units; y: 0 bottom of board, 1 board top (yT), 2 press top (yP),
                  // below 0 in row units under yB, above 2 in row units over yT
};

TEST_F(Input, BordersAndOutsideZonesChooseNothing) {
    Ouvre(480, 320);
    const double R = scene->unites.UniteRangee;
    const double milieu = (yB() + yT()) / 2;
    const Point endroits[] = {
        {1.25 * U(), milieu},              // border of columns 1 and 2
        {2.25 * U(), milieu},              // border of columns 2 and 3 (not shifted for touches)
        {5.75 * U(), milieu},
        {0, milieu},                       // the screen's left edge
        {Colonne(4).x, yB()},              // board bottom, exactly
        {Colonne(4).x, yP()},              // press top, exactly
        {Colonne(4).x, yB() - 0.1 * R},    // strip between the lower zone and the board
        {Colonne(4).x, yT() + 0.5 * R},    // above the board
        {Colonne(4).x, 0.5 * R},           // zone below the board
    };
    for (const Point& p : endroits) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        Down(p);
        EXPECT_EQ(Choisies(), std::vector<int>(7, 0));
        EXPECT_TRUE(Eclairees().empty());
        Up(p);
        EXPECT_EQ(Hauteurs(), std::vector<int>(7, 0));
        EXPECT_EQ(scene->JoueurActif, 1);
    }
}

TEST_F(Input, SlidingOffTheBoardDropsTheChoice) {
    Ouvre(480, 320);
    const double R = scene->unites.UniteRangee;
    for (const Point sortie : {Point{Colonne(2).x, yT() + 0.5 * R}, Point{Colonne(2).x, 0.5 * R}}) {
        SCOPED_TRACE(sortie.y);
        Down(Colonne(2));
        Move(sortie);
        EXPECT_EQ(Choisies(), std::vector<int>(7, 0));
        EXPECT_TRUE(Eclairees().empty());
        EXPECT_FALSE(ApercuVisible(2));
        // Back on the board the column is chosen again; lifting in the strip under it commits nothing.
        Move(Colonne(2));
        EXPECT_EQ(Eclairees(), std::vector<int>{2});
        Up({Colonne(2).x, yB() - 0.1 * R});
        EXPECT_EQ(Hauteurs(), std::vector<int>(7, 0));
        EXPECT_TRUE(Eclairees().empty());
    }
}

TEST_F(Input, AFullColumnIsNeverOffered) {
    Ouvre(480, 320);
    Remplit(4);
    Down(Colonne(4));
    EXPECT_EQ(Choisies(), std::vector<int>(7, 0));
    EXPECT_TRUE(Eclairees().empty());
    Up(Colonne(4));
    EXPECT_EQ(scene->HauteurColonne(4), 6);
    EXPECT_EQ(scene->JoueurActif, 1);

    // Sliding from a free column onto the full one clears the choice once; back again chooses.
    Down(Colonne(3));
    Move(Colonne(4));
    EXPECT_TRUE(Eclairees().empty());
    EXPECT_EQ(scene->ColonnePleine, 1);
    Move(Colonne(4));
    EXPECT_EQ(scene->ColonnePleine, 1);
    Move(Colonne(3));
    EXPECT_EQ(Eclairees(), std::vector<int>{3});
    EXPECT_EQ(scene->ColonnePleine, 0);
    Up(Colonne(3));
    EXPECT_EQ(Hauteurs(), (std::vector<int>{0, 0, 1, 6, 0, 0, 0}));
}

TEST_F(Input, AChosenColumnThatFilledMeanwhileIsNotCommitted) {
    Ouvre(480, 320);
    Down(Colonne(2));
    Remplit(2);  // a move from elsewhere filled it while the finger was down
    Up(Colonne(2));
    EXPECT_EQ(scene->HauteurColonne(2), 6);
    EXPECT_EQ(scene->JoueurActif, 1);  // the turn goes on
    EXPECT_EQ(scene->CodeContact, 0);
    EXPECT_TRUE(Eclairees().empty());
    Frames(60);
    EXPECT_EQ(platform::EventLog::instance().events().size(), 0u);  // no fall, no end of fall
    EXPECT_TRUE(Joue(1));
}

TEST_F(Input, PressStripAboveTheBoardOnClassTwoScreens) {
    Ouvre(667, 375);  // ClasseEcran2 = 46.875
    EXPECT_NEAR(yB(), 181.03125, 1e-3);
    EXPECT_NEAR(yT(), 495.875, 1e-3);
    EXPECT_NEAR(yP(), 524, 1e-3);
    const Point bande{Colonne(6).x, 510};
    Down(bande);
    EXPECT_EQ(Eclairees(), std::vector<int>{6});
    Move(bande);  // a move in the strip counts as above the board
    EXPECT_TRUE(Eclairees().empty());
    Down(bande);
    Up(bande);
    EXPECT_EQ(scene->HauteurColonne(6), 1);
}

TEST_F(Input, SeveralTouchesInOneSet) {
    Ouvre(480, 320);
    scene->touchesBegan({{Colonne(2)}, {Colonne(6)}});
    EXPECT_EQ(Eclairees(), (std::vector<int>{2, 6}));
    EXPECT_TRUE(ApercuVisible(2));
    EXPECT_TRUE(ApercuVisible(6));
    scene->touchesEnded({{Colonne(6)}, {Colonne(2)}});
    EXPECT_EQ(Hauteurs(), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(Eclairees().empty());
    EXPECT_FALSE(ApercuVisible(2));

    // A first touch outside every column clears both choices; the second commits nothing.
    ASSERT_TRUE(AttendTour());
    scene->touchesBegan({{Colonne(2)}, {Colonne(6)}});
    scene->touchesEnded({{Point{Colonne(4).x, 1}}, {Colonne(2)}});
    EXPECT_EQ(Hauteurs(), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(Eclairees().empty());
}

TEST_F(Input, HighlightRectanglesTileTheBoard) {
    // 667 x 375: the 2|3 and 5|6 borders move by 0.1 ClasseEcran2 towards the middle.
    Ouvre(667, 375);
    const double bords[8] = {0, 58.59375, 110.15625, 164.0625, 210.9375, 264.84375, 316.40625, 375};
    for (int n = 1; n <= 7; ++n) scene->DisplayColonne(n);
    scene->DisplayColonne(3);  // again: still one rectangle for column 3
    int formes = 0;
    for (const auto& enfant : scene->children())
        if (enfant->name().rfind("ShapeColonne", 0) == 0) ++formes;
    EXPECT_EQ(formes, 7);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const auto& f = scene->ShapeColonne[size_t(n - 1)];
        const auto cadre = f->path().bounds();
        EXPECT_NEAR(cadre.origin.x, bords[n - 1], 1e-4);
        EXPECT_NEAR(cadre.origin.x + cadre.size.width, bords[n], 1e-4);
        EXPECT_NEAR(cadre.origin.y, 181.03125, 1e-3);
        EXPECT_NEAR(cadre.origin.y + cadre.size.height, 495.875, 1e-3);
        EXPECT_EQ(f->zPosition(), 1.0);
    }
    scene->EffaceColonne();
    for (const auto& f : scene->ShapeColonne) EXPECT_FALSE(f->inScene());
}

}  // namespace

namespace {

using namespace scenetest;

class Boutons : public PartieTest {
protected:
    // Middle of the Replay/Continue button's zone, and of the quit button's.
    platform::Point Rejouer() const {
        return {4 * U(), (0.5 * scene->unites.MargeHaut + 0.75 * scene->unites.UniteRangee + yB()) / 2};
    }
    platform::Point Quitter() const { return {U(), (0.5 * scene->unites.MargeHaut + yB()) / 2}; }
};

TEST_F(Boutons, QuitButtonAsksWhateverTheTurn) {
    Ouvre<scene::Jeu>(480, 320);
    scene->JoueurActif = 0;
    Down(Quitter());
    EXPECT_EQ(scene->AlerteQuitter, 1);
    ASSERT_NE(view->alert(), nullptr);
}

TEST_F(Boutons, ReplayButtonActsOnlyWhenShown) {
    Ouvre<scene::Jeu>(480, 320);
    Down(Rejouer());
    EXPECT_EQ(scene->EtatManche, 0);  // no button shown: nothing
    scene->EtatManche = 1;
    scene->DisplayRejouer();
    Down(Rejouer());
    EXPECT_EQ(scene->EtatManche, 2);
    EXPECT_FALSE(scene->BoutonRejouer->inScene());
}

TEST_F(Boutons, OnlineReplayAsksTheOpponentOnce) {
    Ouvre<scene::JeuOnline>(480, 320);
    auto& log = platform::EventLog::instance();
    scene->EtatManche = 1;
    scene->DisplayRejouer();
    log.clear();
    Down(Rejouer());
    Frame();
    EXPECT_EQ(scene->EtatManche, 98);
    EXPECT_EQ(scene->AttenteAdversaire, 6);  // the frame started the 25 s answer watch
    EXPECT_EQ(scene->RejouerJoueur, 1);
    EXPECT_EQ(scene->CodeEnvoi, 10);
    EXPECT_EQ(Compte(log.events(), "posted:SendNumberMulti"), 1);
    EXPECT_EQ(Compte(log.events(), "sound:Rejouer"), 1);
    EXPECT_TRUE(scene->BoutonRejouer->inScene());  // now captioned "Waiting"
    Down(Rejouer());  // again: nothing
    EXPECT_EQ(Compte(log.events(), "posted:SendNumberMulti"), 1);

    // The opponent asked first: no sound. After an abandon: nothing at all.
    for (const int attente : {0, 3}) {
        scene->EtatManche = 1;
        scene->AttenteAdversaire = attente;
        scene->RejouerAdversaire = 1;
        log.clear();
        Down(Rejouer());
        Frame();
        EXPECT_EQ(Compte(log.events(), "sound:Rejouer"), 0);
        // Both asked: the request, then the rematch start's second code 10.
        EXPECT_EQ(Compte(log.events(), "posted:SendNumberMulti"), attente == 3 ? 0 : 2);
    }
}

}  // namespace
