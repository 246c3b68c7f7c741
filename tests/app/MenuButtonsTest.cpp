// The main screen's buttons: starting games, the game network's paths when it is off, the
// store page, and the way back from a game.
#include "AppFixture.h"
#include "app/AppConfig.h"
#include "scene/Scenes.h"

namespace apptest {
namespace {

// Row 26 of column 11 is the one-player button and row 19 the two-player one; each must swap to
// its own scene in one frame.
TEST_F(AppTest, GameButtonsPresentTheirSceneWithTheDoorsTransition) {
    registerStandIns();
    struct Case {
        double r;
        const char* scene;
    };
    for (const Case c : {Case{26, "Jeu"}, Case{19, "JeuDouble"}}) {
        start();
        events("");
        const platform::Point p = menu().layout().grid(11, c.r);
        auto* before = &menu();
        view_->touchDown(p);
        view_->frame(1.0 / 60);
        ASSERT_NE(view_->scene(), nullptr);
        EXPECT_EQ(view_->scene()->className(), c.scene);
        // The new scene takes the fixture's view size, 375 by 667.
        EXPECT_EQ(view_->scene()->size(), (platform::Size{375, 667}));
        EXPECT_EQ(view_->transition().kind, platform::Transition::Kind::DoorsOpen);
        EXPECT_DOUBLE_EQ(view_->transition().duration, 2.0);
        // The menu that was showing is kept as the outgoing scene for the length of the doors.
        EXPECT_EQ(view_->outgoingScene(), before);
        // The outgoing menu shows the button pressed during the doors.
        auto* old = dynamic_cast<app::Menu*>(view_->outgoingScene());
        ASSERT_NE(old, nullptr);
        // The button that was touched shows its pressed image, Bouton1R.png, instead of
        // Bouton1.png.
        EXPECT_EQ((c.r == 26 ? old->BoutonJoueur1 : old->BoutonJoueur2)->imageName(), "Bouton1R.png");
        EXPECT_EQ(events("sound:"), std::vector<std::string>{"sound:Bouton"});
    }
}

// Both touches land before one frame runs, so only the first, the one-player button at row 26,
// launches. Joueur2Lance stays at 0.
TEST_F(AppTest, TwoFingersOnBothGameButtonsStartOnlyTheFirst) {
    registerStandIns();
    start();
    view_->touchDown(menu().layout().grid(11, 26));
    view_->touchDown(menu().layout().grid(11, 19));
    view_->frame(1.0 / 60);
    EXPECT_EQ(view_->scene()->className(), "Jeu");
    auto* old = dynamic_cast<app::Menu*>(view_->outgoingScene());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Joueur1Lance, 1);
    EXPECT_EQ(old->Joueur2Lance, 0);
}

// With no scene to make, the menu stays and clears its launch flag, and the button goes back to
// its released image, so a later tap still works.
TEST_F(AppTest, GameButtonWithoutItsSceneLeavesTheMenuUsable) {
    start();  // no game scene registered
    tap(11, 26);
    EXPECT_EQ(view_->scene()->className(), "Menu");
    EXPECT_EQ(menu().Joueur1Lance, 0);
    EXPECT_EQ(menu().BoutonJoueur1->imageName(), "Bouton1.png");
}

// With no game network each request shows the alert and its button comes back released.
TEST_F(AppTest, NetworkButtonsWithoutNetworkShowTheAlertAndRelease) {
    struct Case {
        const char* what;
        double c, r;
        const char* request;
        const char* release;
    };
    // Each case gives the grid point of the button, the note its press must post, and the note
    // that releases it, which has to be posted last.
    const Case cases[] = {
        {"online", 11, 12, "posted:local_player_authenticated", "posted:OnlineCenter"},
        {"achievements", 8.25, 4.5, "posted:showAchievementCenter", "posted:AchievementCenter"},
        {"leaderboard", 13.75, 4.5, "posted:showLeaderboardCenter", "posted:LeaderboardCenter"},
    };
    for (const Case& c : cases) {
        start();
        events("");
        const platform::Point p = menu().layout().grid(c.c, c.r);
        view_->touchDown(p);
        view_->frame(1.0 / 60);
        const auto posted = events("posted:");
        EXPECT_NE(std::find(posted.begin(), posted.end(), c.request), posted.end()) << c.what;
        EXPECT_NE(std::find(posted.begin(), posted.end(), "posted:AlerteGameCenter"), posted.end())
            << c.what;
        EXPECT_EQ(posted.back(), c.release) << c.what;

        const platform::Alert* alert = view_->alert();
        ASSERT_NE(alert, nullptr) << c.what;
        // The alert's title and message are texts 73 and 74 of the English table, row 1.
        const store::Textes en = base().Texte(1);
        EXPECT_EQ(alert->title, en(73));
        EXPECT_EQ(alert->message, en(74));
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(menu().EtatOnline, 0) << c.what;

        view_->frame(1.0 / 60);  // the next frame redraws the button released
        EXPECT_EQ(menu().EtatAchievement, 0);
        EXPECT_EQ(menu().EtatClassement, 0);
        EXPECT_EQ(menu().BoutonJoueurOnLine->imageName(), "Bouton1.png") << c.what;
        EXPECT_EQ(menu().BoutonCouronne->imageName(), "Bouton4.png") << c.what;
        EXPECT_EQ(menu().BoutonClassement->imageName(), "Bouton4.png") << c.what;

        // Button 0 closes the alert. Lifting the finger ends the touch so that the next case
        // starts with no touch held.
        EXPECT_TRUE(view_->answerAlert(0));
        EXPECT_EQ(view_->alert(), nullptr);
        view_->touchUp(p);
        view_->frame(1.0 / 60);
    }
}

// The online button draws a starting number of at least 100 before it asks the network for a match
// with the arguments 2 and 2.
TEST_F(AppTest, OnlineRequestDrawsANewStartingNumberFirst) {
    start();
    tap(11, 12);
    EXPECT_GE(host_->ourRandomNumber, 100u);
    EXPECT_EQ(network_.calls.back(), "findMatch 2 2");
}

// DebutMulti2 and DebutMulti alone leave the menu in place; the online game starts only once
// DebutMulti3 is posted as well.
TEST_F(AppTest, OnlineGameStartsOnceTheDrawAndThePlayersAreIn) {
    registerStandIns();
    start();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post("DebutMulti2");
    center.post("DebutMulti");
    view_->frame(1.0 / 60);
    EXPECT_EQ(view_->scene()->className(), "Menu");  // players not loaded yet
    center.post("DebutMulti3");
    view_->frame(1.0 / 60);
    EXPECT_EQ(view_->scene()->className(), "JeuOnline");
    EXPECT_EQ(view_->transition().kind, platform::Transition::Kind::DoorsOpen);
    EXPECT_EQ(base().Multijoueur().Debut, 0);  // the last draw result wins
}

TEST_F(AppTest, MoreGamesOpensTheStoreAddress) {
    start();
    events("");
    // The store zone opens the address from app::storeAddress once; a tap at row 7, outside the
    // zone, opens nothing.
    tap(19.25, 4.5);
    EXPECT_EQ(events("open:"), std::vector<std::string>{"open:" + app::storeAddress()});
    // Its zone covers rows 3 to 6 only.
    tap(19.25, 7);
    EXPECT_TRUE(events("open:").empty());
}

TEST_F(AppTest, NewMenuClearsTheOpponentOfAnEarlierGame) {
    // A photo left by an earlier game is deleted by the next start, and the opponent's flag, score
    // and name are reset to 0, 0 and "..." as well.
    ASSERT_TRUE(platform::writeFileAtomic(dir_ + "/PhotoAdversaire.png", "x"));
    start();
    EXPECT_FALSE(platform::fileExists(dir_ + "/PhotoAdversaire.png"));
    base().MAJMultijoueurOnline2(1, 4, 900, "Rival");
    start();
    const store::Multi m = base().Multijoueur();
    EXPECT_EQ(m.Flag2, 0);
    EXPECT_EQ(m.Score2, 0);
    EXPECT_EQ(m.Nom2, "...");
}

// With the real game scenes: into a one-player game and back through its quit confirmation.
TEST_F(AppTest, QuitConfirmationBringsTheMenuBack) {
    scene::registerGameScenes();
    start();
    tap(11, 26);
    ASSERT_EQ(view_->scene()->className(), "Jeu");
    // 150 frames of 1/60 s make 2.5 s, which is past the 2 s doors, so touches reach the game.
    for (int i = 0; i < 150; ++i) view_->frame(1.0 / 60);  // the doors open
    ASSERT_FALSE(view_->inTransition());

    // 375 × 0.125 = 46.875; a touch at that x, 40 from the top, reaches the quit control, and
    // answer 1 confirms the quit.
    const double u = 375 * 0.125;  // the game's column unit
    view_->touchDown({u, 40});
    view_->frame(1.0 / 60);
    ASSERT_NE(view_->alert(), nullptr);
    view_->answerAlert(1);
    view_->frame(1.0 / 60);
    ASSERT_EQ(view_->scene()->className(), "Menu");
    EXPECT_EQ(view_->transition().kind, platform::Transition::Kind::DoorsClose);
    for (int i = 0; i < 150; ++i) view_->frame(1.0 / 60);
    // A fresh menu: every button released and answering again.
    EXPECT_EQ(menu().Joueur1Lance, 0);
    EXPECT_EQ(menu().BoutonJoueur1->imageName(), "Bouton1.png");
    // Tapping the two-player button of the new menu starts JeuDouble, which shows the buttons
    // answer again.
    tap(11, 19);
    EXPECT_EQ(view_->scene()->className(), "JeuDouble");
}

}  // namespace
}  // namespace apptest
