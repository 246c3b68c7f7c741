// The host's start-up: database, screen size, texts, reminder, first menu; its observers.
#include <chrono>

#include "AppFixture.h"
#include "app/network/NumberMessage.h"
#include "app/Start.h"
#include "platform/system/LocalNotifications.h"

namespace apptest {
namespace {

// Wall-clock seconds since the epoch as a double, on the same scale as a reminder's fireDate, so
// the reminder test can bound that date from both sides.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TEST_F(AppTest, FirstStartCreatesTheDatabaseWithTheViewsLongAndShortSide) {
    ASSERT_FALSE(platform::fileExists(dir_ + "/JeuXalvor100.db"));
    start({568.5, 320.9});  // a landscape view: the long side is the width
    EXPECT_TRUE(platform::fileExists(dir_ + "/JeuXalvor100.db"));
    EXPECT_EQ(host_->Longueur, 568);
    EXPECT_EQ(host_->Largeur, 320);
    const store::Dimensions stored = base().Dimension({});
    EXPECT_EQ(stored.Longueur, 568);
    EXPECT_EQ(stored.Largeur, 320);

    // A later start measures again but keeps the size of the first one.
    start({768, 1024});
    // The portrait 768 by 1024 view gives the host a Longueur of 1024, yet the stored size and the
    // menu's layout stay at the first start's 568.
    EXPECT_EQ(host_->Longueur, 1024);
    EXPECT_EQ(base().Dimension({}).Longueur, 568);
    EXPECT_EQ(menu().layout().Longueur, 568);
}

// The window's view is made at the size the game was first built at, whatever the window.
TEST_F(AppTest, AWindowedRunKeepsTheStoredSizeUnlessOneIsGiven) {
    // windowViewSize only reads. Before any start it returns options.size and makes no database.
    // After a start it returns the stored size, unless sizeGiven is set.
    platform::AppOptions options;
    options.size = {375, 667};
    EXPECT_EQ(app::windowViewSize(options), (platform::Size{375, 667})) << "first start: the default";
    EXPECT_FALSE(platform::fileExists(dir_ + "/JeuXalvor100.db")) << "nothing made by asking";
    start({320, 480});
    EXPECT_EQ(app::windowViewSize(options), (platform::Size{320, 480}));
    options.size = {600, 800};
    options.sizeGiven = true;
    EXPECT_EQ(app::windowViewSize(options), (platform::Size{600, 800})) << "--size wins";
}

// A host with a null view still makes the database and schedules its single reminder; only the
// measured sides stay at zero.
TEST_F(AppTest, WithoutAViewTheSizeIsZeroAndNothingIsPresented) {
    app::ViewController host(nullptr, network_);
    host.viewDidLoad();
    EXPECT_EQ(host.Longueur, 0);
    EXPECT_EQ(host.Largeur, 0);
    EXPECT_TRUE(platform::fileExists(dir_ + "/JeuXalvor100.db"));
    EXPECT_EQ(platform::LocalNotifications::scheduled().size(), 1u);
}

// The first start presents the Menu at exactly the view's size, and its only network call is
// authenticate.
TEST_F(AppTest, MenuIsPresentedAtTheViewsOwnSizeWithoutTransition) {
    start({375, 667});
    ASSERT_NE(view_->scene(), nullptr);
    EXPECT_EQ(view_->scene()->className(), "Menu");
    EXPECT_EQ(view_->scene()->size(), (platform::Size{375, 667}));
    EXPECT_FALSE(view_->inTransition());
    EXPECT_EQ(network_.calls, std::vector<std::string>{"authenticate"});
    // The background stands at the middle by true division, odd sides included.
    EXPECT_EQ(menu().ArrierePlan->position().x, 187.5);
    EXPECT_EQ(menu().ArrierePlan->position().y, 333.5);
}

// The preferred language fr-FR selects language 0, and the menu's four labels take entries 1 to 4
// of text row 0.
TEST_F(AppTest, MenuShowsTheTextsOfThePreferredLanguage) {
    platform::setPreferredLanguages({"fr-FR", "en-US"});
    start();
    const store::Textes fr = base().Texte(0);
    EXPECT_EQ(menu().Langage, 0);
    EXPECT_EQ(menu().LabelTitre1->text(), fr(1));
    EXPECT_EQ(menu().LabelJoueur1->text(), fr(2));
    EXPECT_EQ(menu().LabelJoueur2->text(), fr(3));
    EXPECT_EQ(menu().LabelJoueurOnLine->text(), fr(4));
    EXPECT_NE(fr(2), base().Texte(1)(2));  // really French, not the English row
}

// With de-DE, the reminder body is entry 68 of text row 4. Two starts leave one reminder, due one
// day (86400 s) after a start, so its fire date lies between the first start plus a day and the
// test's end plus a day.
TEST_F(AppTest, ExactlyOneDailyReminderWithText68AndBadge) {
    platform::setPreferredLanguages({"de-DE"});
    const double before = nowSeconds();
    start();
    start();  // a second launch replaces the reminder
    const auto reminders = platform::LocalNotifications::scheduled();
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].body, base().Texte(4)(68));
    EXPECT_FALSE(reminders[0].body.empty());
    EXPECT_EQ(reminders[0].badge, 1);
    EXPECT_EQ(reminders[0].repeatInterval, platform::LocalNotification::Repeat::Day);
    EXPECT_EQ(reminders[0].sound, "default");
    EXPECT_GE(reminders[0].fireDate, before + 86400);
    EXPECT_LE(reminders[0].fireDate, nowSeconds() + 86400);
}

// didFinishLaunching brings a badge of 5 back to 0. The started host forwards termination as a
// single abandonne call, and clearing the calls first drops those made by the start.
TEST_F(AppTest, LaunchClearsTheBadgeAndTerminationPostsAbandonne) {
    platform::LocalNotifications::setBadgeNumber(5);
    app::AppDelegate delegate;
    delegate.didFinishLaunching();
    EXPECT_EQ(platform::LocalNotifications::badgeNumber(), 0);
    start();
    network_.calls.clear();
    delegate.willTerminate();
    EXPECT_EQ(network_.calls, std::vector<std::string>{"abandonne"});
}

// Repeated appearances must not add observers: one posted request still gives exactly one
// showAuthentication call.
TEST_F(AppTest, LoginViewRequestIsObservedOnceHoweverOftenTheViewAppears) {
    start();
    host_->viewDidAppear();
    host_->viewDidAppear();
    network_.calls.clear();
    platform::NotificationCenter::defaultCenter().post("present_authentication_view_controller");
    EXPECT_EQ(network_.calls, std::vector<std::string>{"showAuthentication"});
}

// MAJMultijoueur stores a record holding 1234, which reportScore then sends. Only each request's
// first call is compared, so later calls are allowed.
TEST_F(AppTest, RequestsAreForwardedToTheGameNetwork) {
    start();
    base().MAJMultijoueur(0, 7, 1234, 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"local_player_authenticated", "findMatch 2 2"},
        {"showAchievementCenter", "achievementCenter"},
        {"showLeaderboardCenter", "leaderboardCenter"},
        {"reportScore", "reportHighScore 1234"},
        {"reportFacile1", "reportFacile1"},
        {"reportExtreme2", "reportExtreme2"},
        {"reportOnline3", "reportOnline3"},
        {"abandonne", "abandonne"},
    };
    for (const auto& [name, call] : cases) {
        network_.calls.clear();
        platform::NotificationCenter::defaultCenter().post(name);
        ASSERT_FALSE(network_.calls.empty()) << name;
        EXPECT_EQ(network_.calls.front(), call) << name;
    }
    // After the host is gone nothing reaches the network.
    host_.reset();
    network_.calls.clear();
    platform::NotificationCenter::defaultCenter().post("reportScore");
    EXPECT_TRUE(network_.calls.empty());
}

// Column 5 goes out as eight bytes: four zero bytes, then 5 in the low byte of the last four.
TEST_F(AppTest, MoveCodeIsSentAsAnEightByteMessage) {
    start();
    base().MAJMultijoueurColonne(5);
    platform::NotificationCenter::defaultCenter().post("SendNumberMulti");
    ASSERT_EQ(network_.sent.size(), 1u);
    EXPECT_EQ(network_.sent[0], (std::vector<std::uint8_t>{0, 0, 0, 0, 5, 0, 0, 0}));

    // RandomOnline draws ourRandomNumber between 100 and 100099, and matchStarted sends it as a
    // second message that decodes back to the same number.
    platform::NotificationCenter::defaultCenter().post("RandomOnline");
    EXPECT_GE(host_->ourRandomNumber, 100u);
    EXPECT_LE(host_->ourRandomNumber, 100099u);
    host_->matchStarted();
    ASSERT_EQ(network_.sent.size(), 2u);
    EXPECT_EQ(app::NumberMessage::decode(network_.sent[1])->number, host_->ourRandomNumber);
}

// With our number at 5000, a type-0 number of 99 is a move code and posts ReceptionColonne. Type-0
// numbers of 0 and 100 to 4999 post DebutMulti, while 5000 and above, the tie included, post
// DebutMulti2. A type-1 message posts nothing.
TEST_F(AppTest, ReceivedMessagesPostTheDrawResultOrStoreTheMoveCode) {
    start();
    host_->ourRandomNumber = 5000;
    struct Case {
        std::uint32_t type, number;
        const char* posted;  // nullptr: nothing
    };
    const Case cases[] = {
        {0, 0, "posted:DebutMulti"},       {0, 99, "posted:ReceptionColonne"},
        {0, 100, "posted:DebutMulti"},     {0, 4999, "posted:DebutMulti"},
        {0, 5000, "posted:DebutMulti2"},   {0, 4294967295u, "posted:DebutMulti2"},
        {1, 3, nullptr},
    };
    for (const Case& c : cases) {
        events("");
        host_->matchDidReceiveData(app::NumberMessage{c.type, c.number}.encode());
        const auto posted = events("posted:");
        if (c.posted)
            EXPECT_EQ(posted, std::vector<std::string>{c.posted}) << c.number;
        else
            EXPECT_TRUE(posted.empty()) << c.number;
    }
    // Only the 99 case stored a column; the numbers after it and the type-1 number 3 left the
    // column alone.
    EXPECT_EQ(base().Multijoueur().Colonne, 99);
    // Longer messages are read from their first eight bytes; shorter ones are ignored.
    auto bytes = app::NumberMessage{0, 7}.encode();
    bytes.push_back(0xff);
    host_->matchDidReceiveData(bytes);
    EXPECT_EQ(base().Multijoueur().Colonne, 7);
    events("");
    host_->matchDidReceiveData({0, 0, 0, 0, 8});
    EXPECT_TRUE(events("posted:").empty());
}

}  // namespace
}  // namespace apptest
