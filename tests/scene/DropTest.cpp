// Committing a move, the landing watch and its end-of-fall timer, the contact end, and the
// clearing of the board after a round.

#include <gtest/gtest.h>

#include "PartieFixture.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace scenetest;

class Chute : public PartieTest {};

TEST_F(Chute, CommitWritesTheCellAndArmsTheLandingNode) {
    Ouvre(480, 320);
    std::vector<int> codes;
    for (int i = 0; i < 7; ++i) {
        scene->AfficheJetonColonne(4);
        scene->CalculColonne(4);
        codes.push_back(scene->CodeContact);
    }
    // The seventh commit finds the column full and changes nothing.
    EXPECT_EQ(codes, (std::vector<int>{4, 41, 42, 43, 44, 45, 45}));
    EXPECT_EQ(scene->HauteurColonne(4), 6);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(scene->Case(4, r), 1);
    EXPECT_EQ(scene->Ground(4)->physicsBody()->contactTestBitMask(), 1u);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(scene->Jeton(4, r)->physicsBody()->contactTestBitMask(), 1u);
    EXPECT_EQ(scene->Jeton(4, 6)->physicsBody()->contactTestBitMask(), 0u);
    for (int bad : {0, 8, -1}) scene->CalculColonne(bad);  // out of range: nothing
    EXPECT_EQ(Hauteurs(), (std::vector<int>{0, 0, 0, 6, 0, 0, 0}));
}

TEST_F(Chute, ContactEndDisarmsTheLandingNode) {
    Ouvre(480, 320);
    scene->CodeContact = 0;
    scene->EnleveContact();  // nothing named: nothing happens
    ASSERT_TRUE(Joue(5));
    const auto sol = scene->Ground(5)->physicsBody();
    EXPECT_EQ(sol->contactTestBitMask(), 0u);
    EXPECT_EQ(sol->collisionBitMask(), 0u);
    const double y = scene->Jeton(5, 1)->position().y;
    Frames(60);
    EXPECT_NEAR(scene->Jeton(5, 1)->position().y, y, 0.5);  // still resting on its floor
    ASSERT_TRUE(Joue(5));
    const auto dessous = scene->Jeton(5, 1)->physicsBody();
    EXPECT_EQ(dessous->contactTestBitMask(), 0u);
    EXPECT_FALSE(dessous->affectedByGravity());
    EXPECT_TRUE(scene->Jeton(5, 2)->physicsBody()->affectedByGravity());

    // Landing on row 5 also switches off the contact test of the token of row 6, and only
    // then: landing on row 4 leaves the token of row 5 as it is.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Joue(5));
    ASSERT_EQ(scene->HauteurColonne(5), 6);
    for (int r : {5, 6}) scene->Jeton(5, r)->physicsBody()->setContactTestBitMask(1);
    scene->CodeContact = 54;
    scene->EnleveContact();
    EXPECT_EQ(scene->Jeton(5, 5)->physicsBody()->contactTestBitMask(), 1u);
    scene->CodeContact = 55;
    scene->EnleveContact();
    EXPECT_EQ(scene->Jeton(5, 5)->physicsBody()->contactTestBitMask(), 0u);
    EXPECT_EQ(scene->Jeton(5, 6)->physicsBody()->contactTestBitMask(), 0u);
    EXPECT_TRUE(scene->Jeton(5, 6)->physicsBody()->affectedByGravity());
}

TEST_F(Chute, SecondTokenOfColumnOneLandsOnADeadBottomToken) {
    Ouvre(480, 320);
    ASSERT_TRUE(Joue(1));
    ASSERT_TRUE(Joue(2));
    ASSERT_TRUE(Joue(1));
    ASSERT_TRUE(Joue(2));
    EXPECT_EQ(scene->Jeton(1, 1)->physicsBody()->restitution(), 0);
    EXPECT_EQ(scene->Jeton(2, 1)->physicsBody()->restitution(), 0.25);
}

// Plays whole columns by touches and follows the watch frame by frame: each move gets one
// end of fall, 0.75 s after the last contact that moved the watch on.
TEST_F(Chute, EachMoveEndsOnce075SecondsAfterItsLastCountedContact) {
    for (const auto& [longueur, largeur] : {std::pair{480, 320}, std::pair{1024, 768}}) {
        Ouvre(longueur, largeur);
        const int colonnes[] = {3, 3, 3, 3, 3, 3, 1, 1, 7, 4};
        for (int c : colonnes) {
            SCOPED_TRACE(testing::Message() << longueur << " column " << c << " row "
                                            << scene->HauteurColonne(c) + 1);
            auto& log = platform::EventLog::instance();
            log.clear();
            Tap(Colonne(c));
            const bool haut = scene->HauteurColonne(c) >= 4;
            EXPECT_EQ(scene->EtatChute, haut ? 1 : 0);
            int etat = scene->EtatChute, fins = 0, sons = 0;
            double dernierContact = -1, fin = -1;
            for (int i = 0; i < 300 && scene->JoueurActif == 0; ++i) {
                Frame();
                const auto ev = log.takeAll();
                if (Compte(ev, "timer:FinChute")) {
                    fins += Compte(ev, "timer:FinChute");
                    fin = view->now();
                } else if (scene->EtatChute != etat) {
                    dernierContact = view->now();
                }
                sons += Compte(ev, "sound:Chute");
                etat = scene->EtatChute;
            }
            Frames(90);  // nothing more comes
            fins += Compte(log.takeAll(), "timer:FinChute");
            EXPECT_EQ(fins, 1);
            ASSERT_GE(dernierContact, 0);
            EXPECT_NEAR(fin - dernierContact, 0.75, 1e-9);
            EXPECT_GE(sons, 1);
            EXPECT_LE(sons, haut ? 1 : 2);
            EXPECT_EQ(scene->EtatChute, 0);
        }
        EXPECT_EQ(scene->grille.NombreJetons, 10);
    }
}

TEST_F(Chute, WatchStatesAndTimers) {
    struct Cas {
        scene::Mode mode;
        int etatManche, avant, apres;
        size_t timers;  // pending after one contact, with one timer pending before
    };
    const Cas cas[] = {
        {scene::Mode::JeuDouble, 0, 0, 1, 2},  // a first contact keeps the older timer
        {scene::Mode::JeuDouble, 0, 1, 2, 1},  // a second one replaces it
        {scene::Mode::JeuDouble, 0, 2, 2, 1},  // later ones change nothing
        {scene::Mode::JeuOnline, 0, 1, 2, 1},
        {scene::Mode::JeuOnline, 1, 1, 2, 0},  // round left play: cancelled, none scheduled
        {scene::Mode::JeuOnline, 1, 0, 1, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.etatManche << " " << c.avant);
        if (c.mode == scene::Mode::JeuOnline)
            Ouvre<scene::JeuOnline>(480, 320);
        else
            Ouvre<scene::JeuDouble>(480, 320);
        scene->cancelAllTimers();
        scene->Chute = scene->schedule(0.75, "FinChute", [] {});
        scene->EtatManche = c.etatManche;
        scene->EtatChute = c.avant;
        scene->didBeginContact({});
        EXPECT_EQ(scene->EtatChute, c.apres);
        EXPECT_EQ(scene->pendingTimers(), c.timers);
    }
}

TEST_F(Chute, EntryForTheOtherSidePlaysAWholeMoveButNotIntoAFullColumn) {
    Ouvre<scene::Jeu>(480, 320);
    scene->JoueurActif = 0;
    scene->TourAdversaire = 1;  // the CPU's move: its end of fall hands the turn back
    scene->TombeColonne(6);
    EXPECT_EQ(scene->HauteurColonne(6), 1);
    EXPECT_TRUE(scene->Jeton(6, 1)->physicsBody()->affectedByGravity());
    Frames(120);
    EXPECT_EQ(scene->EtatChute, 0);  // landed and ended by FinChute

    for (int r = 1; r <= 6; ++r) scene->Case(2, r) = 2;
    scene->HauteurColonne(2) = 6;
    const int code = scene->CodeContact, jetons = scene->grille.NombreJetons;
    platform::EventLog::instance().clear();
    scene->TombeColonne(2);
    Frames(120);
    EXPECT_EQ(scene->CodeContact, code);
    EXPECT_EQ(scene->grille.NombreJetons, jetons);
    EXPECT_EQ(scene->EtatChute, 0);
    EXPECT_EQ(Compte(platform::EventLog::instance().events(), "timer:FinChute"), 0);
}

// Leaving while a token falls: the end of that fall still runs on the scene left behind in
// Jeu and JeuDouble, at its time; the online scene drops it, so no move follows its abandon.
TEST_F(Chute, LeavingDropsAPendingEndOfFallOnlyOnline) {
    struct Cas {
        scene::Mode mode;
        bool finit;
    };
    for (const Cas c : {Cas{scene::Mode::Jeu, true}, Cas{scene::Mode::JeuDouble, true},
                        Cas{scene::Mode::JeuOnline, false}}) {
        SCOPED_TRACE(int(c.mode));
        if (c.mode == scene::Mode::Jeu) Ouvre<scene::Jeu>(480, 320);
        if (c.mode == scene::Mode::JeuDouble) Ouvre<scene::JeuDouble>(480, 320);
        if (c.mode == scene::Mode::JeuOnline) Ouvre<scene::JeuOnline>(480, 320);
        scene->EtatManche = 0;
        scene->JoueurActif = 0;
        scene->TombeColonne(4);
        for (int i = 0; i < 120 && scene->timeUntil(scene->Chute) < 0; ++i) Frame();
        const double reste = scene->timeUntil(scene->Chute);
        ASSERT_GT(reste, 0);
        const double depart = view->now();

        auto laissee = scene;
        laissee->alertViewClickedButtonAtIndex(1);
        platform::Scene* menu = view->scene();
        ASSERT_NE(menu, laissee.get());
        std::weak_ptr<scene::GameScene> faible = laissee;
        scene.reset();
        laissee.reset();  // only the pending end of fall may keep it alive now
        auto& log = platform::EventLog::instance();
        log.clear();
        double fin = -1;
        for (int i = 0; i < 180; ++i) {
            Frame();
            if (Compte(log.takeAll(), "timer:FinChute")) fin = view->now();
        }
        EXPECT_EQ(fin >= 0, c.finit);
        if (c.finit) {
            EXPECT_NEAR(fin - depart, reste, 1.0 / 60 + 1e-9);  // at its time, not later
        }
        EXPECT_TRUE(faible.expired());  // released once it has run
        EXPECT_EQ(view->scene(), menu);  // the new scene goes on untouched
        EXPECT_EQ(menu->pendingTimers(), 0u);
    }
}

// ---------------------------------------------------------------- clearing

TEST_F(Chute, ClearingThrowsEveryTokenOffTheScreenThenRemovesThem) {
    for (const auto& [longueur, largeur] : {std::pair{480, 320}, std::pair{667, 375}}) {
        Ouvre(longueur, largeur);
        for (int c : {4, 4, 3, 5, 4, 1, 7, 7, 2, 4, 4, 4}) ASSERT_TRUE(Joue(c));
        scene->JoueurActif = 0;
        platform::EventLog::instance().clear();
        scene->EnleveGround();
        EXPECT_FLOAT_EQ(float(scene->physicsWorld()->gravity().y), longueur == 480 ? -50.0f : -44.375f);
        for (int c = 1; c <= 7; ++c) EXPECT_FALSE(scene->Ground(c)->inScene());
        Frames(150);
        int jetons = 0;
        for (int c = 1; c <= 7; ++c)
            for (int r = 1; r <= 6; ++r)
                if (const auto& j = scene->Jeton(c, r); j && j->inScene()) {
                    ++jetons;
                    EXPECT_LT(j->position().y, -0.5 * scene->unites.UniteRangee) << c << r;
                }
        EXPECT_EQ(jetons, 12);
        EXPECT_EQ(Compte(platform::EventLog::instance().events(), "sound:Init"), 1);
        EXPECT_EQ(Compte(platform::EventLog::instance().events(), "timer:FinChute"), 0);
        scene->EnleveTous();
        for (const auto& enfant : scene->children())
            EXPECT_NE(enfant->name().rfind("Jeton", 0), 0u) << enfant->name();
    }
}

TEST_F(Chute, OnlineClearingSoundsTakeTurns) {
    Ouvre<scene::JeuOnline>(480, 320);
    auto& log = platform::EventLog::instance();
    log.clear();
    for (int i = 0; i < 5; ++i) {
        scene->EnleveGround();
        Frame();
    }
    std::vector<std::string> sons;
    for (const auto& e : log.events())
        if (e.rfind("sound:Init", 0) == 0) sons.push_back(e);
    EXPECT_EQ(sons, (std::vector<std::string>{"sound:Init", "sound:Init1", "sound:Init2",
                                              "sound:Init3", "sound:Init"}));
    EXPECT_EQ(scene->CompteurSonInit, 1);
}

}  // namespace
