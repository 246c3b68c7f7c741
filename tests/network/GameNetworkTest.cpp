// The game-network object on the loopback service: two devices in one process, each with its
// own data folder and host, find each other, draw the starting side, exchange match messages,
// hear a disconnection as move code 15 and report scores and achievements.

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "NetworkFixture.h"
#include "app/NetworkGameNetwork.h"
#include "app/NumberMessage.h"
#include "app/Requests.h"
#include "app/ViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Random.h"
#include "store/Store.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

struct Device {
    std::string name;
    fs::path dir;
    std::unique_ptr<app::NetworkGameNetwork> net;
    std::unique_ptr<app::ViewController> host;
    std::vector<std::string> posted;

    bool saw(const std::string& n) const {
        return std::find(posted.begin(), posted.end(), n) != posted.end();
    }
    store::Multi record() const { return store::Store(dir).Multijoueur(); }
};

Device* current = nullptr;  // the device whose code runs now

const char* kWatched[] = {app::request::DebutMulti,       app::request::DebutMulti2,
                          app::request::DebutMulti3,      app::request::ReceptionColonne,
                          "ReceptionMAJAdversaire",       app::request::LocalPlayerAuthenticated,
                          app::request::AlerteGameCenter, app::request::OnlineCenter,
                          app::request::Online,           app::request::AchievementCenter,
                          app::request::LeaderboardCenter};

class GameNetworkTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        platform::seedRandom(7);
        for (const char* n : kWatched) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(n, [n] {
                if (current) current->posted.push_back(n);
            }));
        }
    }
    void TearDown() override {
        current = nullptr;
        platform::setDataFolder("");
        for (auto& d : devices_) fs::remove_all(d->dir);
    }

    Device& device(const std::string& id, const std::string& alias, const std::string& photo = "",
                   const std::string& recipient = "", platform::View* view = nullptr) {
        auto d = std::make_unique<Device>();
        d->name = id;
        d->dir = fs::temp_directory_path() / ("xalvor-net-" + std::to_string(::getpid()) + "-" + id);
        fs::remove_all(d->dir);
        fs::create_directories(d->dir);
        store::Store(d->dir).DATABASE({667, 375});
        auto client = std::make_unique<Client>();
        std::string error;
        EXPECT_TRUE(client->connect(port_, error)) << error;
        d->net = std::make_unique<app::NetworkGameNetwork>(
            std::move(client), port_, platform::network::Identity{id, alias, photo}, view,
            recipient);
        d->host = std::make_unique<app::ViewController>(nullptr, *d->net);
        devices_.push_back(std::move(d));
        return *devices_.back();
    }

    // Runs `fn` as device `d`: its data folder, its notifications.
    void as(Device& d, const std::function<void()>& fn) {
        platform::setDataFolder(d.dir.string());
        current = &d;
        fn();
        current = nullptr;
    }

    bool pump(const std::function<bool()>& done) {
        return pumpUntil([&] {
            for (auto& d : devices_) as(*d, [&] { d->net->poll(); });
        }, done);
    }

    void signIn(Device& d) {
        as(d, [&] { d.net->authenticateLocalPlayer(); });
        ASSERT_TRUE(pump([&] { return d.net->authenticated() || !d.net->enableGameCenter(); }));
    }

    // Both devices ask for a match from the Online button (a fresh draw each) and load it.
    void matchFromOnlineButtons(Device& a, Device& b) {
        for (Device* d : {&a, &b}) {
            as(*d, [&] {
                d->host->RandomOnline();
                d->host->playerAuthenticated();
            });
        }
        ASSERT_TRUE(pump([&] {
            return a.saw(app::request::DebutMulti3) && b.saw(app::request::DebutMulti3) &&
                   (a.saw(app::request::DebutMulti) || a.saw(app::request::DebutMulti2)) &&
                   (b.saw(app::request::DebutMulti) || b.saw(app::request::DebutMulti2));
        }));
    }

    std::vector<platform::ObserverToken> tokens_;
    std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace

TEST(MatchMessages, OnlyWellFormedMessagesOfKnownNumbersAreAccepted) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool ok;
    } cases[] = {
        {app::NumberMessage{0, 0}.encode(), true},       {app::NumberMessage{0, 1}.encode(), true},
        {app::NumberMessage{0, 8}.encode(), true},       {app::NumberMessage{0, 10}.encode(), true},
        {app::NumberMessage{0, 11}.encode(), true},      {app::NumberMessage{0, 14}.encode(), true},
        {app::NumberMessage{0, 100}.encode(), true},     {app::NumberMessage{0, 100099}.encode(), true},
        {app::NumberMessage{0, 9}.encode(), false},      {app::NumberMessage{0, 15}.encode(), false},
        {app::NumberMessage{0, 99}.encode(), false},     {app::NumberMessage{0, 100100}.encode(), false},
        {app::NumberMessage{0, 4294967295u}.encode(), false},
        {app::NumberMessage{1, 4}.encode(), false},      {{0, 0, 0, 0, 4, 0, 0}, false},
        {{0, 0, 0, 0, 4, 0, 0, 0, 0}, false},            {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::acceptableMatchMessage(c.bytes), c.ok)
            << c.bytes.size() << " bytes, number " << (c.bytes.size() >= 8 ? c.bytes[4] : -1);
    }
}

TEST(Achievements, EveryRequestHasItsIdAndTheFourthExpertLevelReportsTheFirst) {
    EXPECT_STREQ(app::achievementFor("reportFacile1"), "grp.facile1");
    EXPECT_STREQ(app::achievementFor("reportOnline3"), "grp.online3");
    EXPECT_STREQ(app::achievementFor("reportExtreme3"), "grp.extreme1");
    EXPECT_EQ(app::achievementFor("reportNothing"), nullptr);
    for (const char* r : app::request::Achievements) EXPECT_NE(app::achievementFor(r), nullptr) << r;
}

TEST_F(GameNetworkTest, OnlineButtonsOnTwoDevicesLoadTheMatchAndDrawOppositeSides) {
    Device& a = device("ana", "Ana", kPng);
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    as(b, [&] { b.net->reportHighScore(42); });
    EXPECT_TRUE(fs::exists(a.dir / "PhotoMe.png"));
    EXPECT_FALSE(fs::exists(b.dir / "PhotoMe.png"));

    matchFromOnlineButtons(a, b);
    EXPECT_EQ(a.net->match(), b.net->match());
    EXPECT_TRUE(a.net->matchStarted());
    EXPECT_EQ(a.net->IdAdversaire(), "bo");
    // One device starts, the other waits.
    EXPECT_NE(a.saw(app::request::DebutMulti), b.saw(app::request::DebutMulti));
    EXPECT_NE(a.saw(app::request::DebutMulti2), b.saw(app::request::DebutMulti2));

    // The opponent's entry: alias, then its leaderboard score; the photo only where one exists.
    ASSERT_TRUE(pump([&] { return a.saw("ReceptionMAJAdversaire"); }));
    const store::Multi ra = a.record();
    EXPECT_EQ(ra.Nom2, "Bo");
    EXPECT_EQ(ra.Flag2, 1);
    EXPECT_EQ(ra.Rank2, 1);
    EXPECT_EQ(ra.Score2, 42);
    EXPECT_EQ(ra.Flag1, 1);  // Ana has no score yet: rank and score 0
    EXPECT_EQ(ra.Score1, 0);
    EXPECT_EQ(ra.Nom1, "Ana");
    EXPECT_EQ(b.record().Nom2, "Ana");
    EXPECT_EQ(b.record().Score1, 42);
    EXPECT_FALSE(b.saw("ReceptionMAJAdversaire"));  // Ana is not on the leaderboard
    EXPECT_EQ(b.record().Flag2, 0);
    EXPECT_FALSE(fs::exists(a.dir / "PhotoAdversaire.png"));
    auto photo = platform::readFile((b.dir / "PhotoAdversaire.png").string());
    ASSERT_TRUE(photo);
    EXPECT_EQ(*photo, kPng);
}

TEST_F(GameNetworkTest, MoveCodesTravelAsEightByteMessagesIntoTheOtherRecord) {
    Device& a = device("ana", "Ana");
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    matchFromOnlineButtons(a, b);
    for (int code : {4, 11, 10}) {
        b.posted.clear();
        as(a, [&] {
            store::Store(a.dir).MAJMultijoueurColonne(code);
            a.host->sendNumberMulti();
        });
        ASSERT_TRUE(pump([&] { return b.saw(app::request::ReceptionColonne); })) << code;
        EXPECT_EQ(b.record().Colonne, code);
    }
}

TEST_F(GameNetworkTest, ForeignOrMalformedDataNeverReachesTheHost) {
    Device& a = device("ana", "Ana");
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    matchFromOnlineButtons(a, b);
    // Events fed directly, as the client would deliver them.
    using platform::network::Event;
    auto data = [&](std::string match, std::string from, std::vector<std::uint8_t> bytes) {
        Event e;
        e.kind = Event::Kind::Data;
        e.match = std::move(match);
        e.player = std::move(from);
        e.data = std::move(bytes);
        return e;
    };
    const std::string m = a.net->match();
    a.posted.clear();
    as(a, [&] {
        a.net->onEvent(data(m, "mallory", app::NumberMessage{0, 3}.encode()));
        a.net->onEvent(data("m999", "bo", app::NumberMessage{0, 3}.encode()));
        a.net->onEvent(data(m, "bo", {0, 0, 0, 0, 3, 0, 0, 0, 9}));
        a.net->onEvent(data(m, "bo", app::NumberMessage{0, 15}.encode()));
        a.net->onEvent(data(m, "bo", app::NumberMessage{2, 3}.encode()));
    });
    EXPECT_TRUE(a.posted.empty());
    EXPECT_NE(a.record().Colonne, 3);
    as(a, [&] { a.net->onEvent(data(m, "bo", app::NumberMessage{0, 3}.encode())); });
    EXPECT_TRUE(a.saw(app::request::ReceptionColonne));
    EXPECT_EQ(a.record().Colonne, 3);
}

TEST_F(GameNetworkTest, TheOpponentLeavingGivesMoveCode15AndEndsTheMatch) {
    Device& a = device("ana", "Ana");
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    matchFromOnlineButtons(a, b);
    a.posted.clear();
    b.net.reset();  // the opponent's application is gone
    b.host.reset();
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                  [](auto& d) { return !d->net; }),
                   devices_.end());
    ASSERT_TRUE(pump([&] { return a.saw(app::request::ReceptionColonne); }));
    EXPECT_EQ(a.record().Colonne, 15);
    EXPECT_FALSE(a.net->matchStarted());
    EXPECT_TRUE(a.saw(app::request::Online));  // a menu still waiting lets go of the button
}

TEST_F(GameNetworkTest, AnInvitationBeforeAnyDrawSendsZeroAndWaits) {
    Device& a = device("ana", "Ana", "", "bo");  // Ana invites Bo
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    as(a, [&] {
        a.host->RandomOnline();
        a.host->playerAuthenticated();
    });
    // Bo's device accepts; the request reaches its host, which asks for the match.
    ASSERT_TRUE(pump([&] { return b.saw(app::request::LocalPlayerAuthenticated); }));
    as(b, [&] { b.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] {
        return a.saw(app::request::DebutMulti) && b.saw(app::request::DebutMulti2);
    }));
    EXPECT_FALSE(a.saw(app::request::DebutMulti2));
    EXPECT_FALSE(b.saw(app::request::DebutMulti));
    EXPECT_EQ(b.host->ourRandomNumber, 0u);
}

TEST_F(GameNetworkTest, ReportsNeedASignedInPlayerAndUseTheGameIds) {
    Device& a = device("ana", "Ana");
    as(a, [&] {
        a.net->reportAchievement("reportFacile1");  // not signed in yet: dropped for good
        a.net->reportHighScore(99);
    });
    signIn(a);
    as(a, [&] {
        a.net->reportAchievement("reportExtreme3");
        a.net->reportHighScore(-5);
    });
    auto reader = peer("reader");
    std::optional<std::vector<platform::network::Achievement>> list;
    std::optional<platform::network::LeaderboardRead> board;
    // The reader signs in after the reports were written, so the service has them.
    bool done = false;
    reader->client->loadScores(app::kClassement, [&](auto r) {
        board = std::move(r);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { reader->client->poll(); }, [&] { return done; }));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->scores.size(), 1u);
    EXPECT_EQ(board->scores[0].player, "ana");
    EXPECT_EQ(board->scores[0].value, -5);

    // Ana's own list, through a second sign-in after her device leaves.
    devices_.clear();
    auto ana = peer("ana");
    done = false;
    ana->client->loadAchievements([&](auto l) {
        list = std::move(l);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { ana->client->poll(); }, [&] { return done; }));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].id, "grp.extreme1");
}

TEST_F(GameNetworkTest, ARefusedSignInTurnsTheNetworkOff) {
    auto taken = peer("ana");  // Ana is already signed in elsewhere
    Device& a = device("ana", "Ana");
    signIn(a);
    EXPECT_FALSE(a.net->enableGameCenter());
    as(a, [&] {
        a.net->findMatch(2, 2, a.host.get());
        a.net->achievementCenter();
    });
    EXPECT_EQ(a.posted, (std::vector<std::string>{app::request::AlerteGameCenter,
                                                  app::request::OnlineCenter,
                                                  app::request::AlerteGameCenter,
                                                  app::request::AchievementCenter}));
}

TEST_F(GameNetworkTest, SearchAndInvitationPanelsAnswerForThePlayer) {
    platform::View viewA({320, 480}), viewB({320, 480});
    Device& a = device("ana", "Ana", "", "", &viewA);
    Device& b = device("bo", "Bo", "", "", &viewB);
    signIn(a);
    signIn(b);

    // Cancelling the search releases the menu's button.
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(viewA.alert());
    EXPECT_EQ(viewA.alert()->title, "Online");
    as(a, [&] { viewA.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::Online));

    // A match found closes the panel by itself, without releasing anything.
    a.posted.clear();
    as(a, [&] { a.host->playerAuthenticated(); });
    as(b, [&] { b.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return a.saw(app::request::DebutMulti3) && b.saw(app::request::DebutMulti3); }));
    EXPECT_EQ(viewA.alert(), nullptr);
    EXPECT_EQ(viewB.alert(), nullptr);
    EXPECT_FALSE(a.saw(app::request::Online));
}

TEST_F(GameNetworkTest, ADeclinedInvitationEndsTheSendersSearch) {
    platform::View viewB({320, 480});
    Device& a = device("ana", "Ana", "", "bo");
    Device& b = device("bo", "Bo", "", "", &viewB);
    signIn(a);
    signIn(b);
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return viewB.alert() != nullptr; }));
    EXPECT_EQ(viewB.alert()->title, "Invitation");
    EXPECT_NE(viewB.alert()->message.find("Ana"), std::string::npos);
    as(b, [&] { viewB.answerAlert(0); });  // Decline
    ASSERT_TRUE(pump([&] { return a.saw(app::request::Online); }));
    EXPECT_FALSE(b.saw(app::request::LocalPlayerAuthenticated));
}

TEST_F(GameNetworkTest, EqualDrawsStillGiveOneStartingSide) {
    Device& a = device("ana", "Ana");
    Device& b = device("bo", "Bo");
    signIn(a);
    signIn(b);
    for (Device* d : {&a, &b}) {
        as(*d, [&] {
            d->host->ourRandomNumber = 4242;  // both drew the same number
            d->host->playerAuthenticated();
        });
    }
    ASSERT_TRUE(pump([&] {
        return (a.saw(app::request::DebutMulti) || a.saw(app::request::DebutMulti2)) &&
               (b.saw(app::request::DebutMulti) || b.saw(app::request::DebutMulti2));
    }));
    EXPECT_TRUE(a.saw(app::request::DebutMulti2));  // the greater id, Bo's device, starts
    EXPECT_TRUE(b.saw(app::request::DebutMulti));
    EXPECT_FALSE(a.saw(app::request::DebutMulti));
    EXPECT_FALSE(b.saw(app::request::DebutMulti2));
}

TEST_F(GameNetworkTest, LeaderboardAndAchievementPanelsListTheNetworksRecordsAndReleaseTheButton) {
    platform::View view({320, 480});
    Device& a = device("ana", "Ana", "", "", &view);
    signIn(a);
    as(a, [&] {
        a.net->reportHighScore(42);
        a.net->reportAchievement("reportOnline1");
        a.net->leaderboardCenter();
    });
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->title, "Leaderboard");
    EXPECT_EQ(view.alert()->message, "1. Ana 42");
    EXPECT_FALSE(a.saw(app::request::LeaderboardCenter));  // still shown
    as(a, [&] { view.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::LeaderboardCenter));

    as(a, [&] { a.net->achievementCenter(); });
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->message, "grp.online1");
    as(a, [&] { view.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::AchievementCenter));
}
