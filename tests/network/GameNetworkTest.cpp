// The game-network object on the service: devices in one process, each with its own data
// folder, key and host, sign in, find each other, draw the starting side, exchange match
// messages, hear a disconnection as move code 15 (16 when their own connection is lost),
// report scores and achievements, and sign in again by themselves when the service comes back.

#include <algorithm>
#include <filesystem>

#include "NetworkFixture.h"
#include "app/words/ConnectionErrors.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/words/NetworkWords.h"
#include "app/words/SignInWords.h"
#include "app/network/NumberMessage.h"
#include "app/Requests.h"
#include "app/ViewController.h"
#include "photo/Photo.h"
#include "platform/core/NameRun.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Random.h"
#include "server/TestPng.h"
#include "store/Store.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

const std::string kPng = servertest::makePng(24, 16);

struct Device {
    std::string name;
    fs::path dir;
    std::unique_ptr<app::NetworkGameNetwork> net;
    std::unique_ptr<app::ViewController> host;
    std::vector<std::string> posted;

    bool saw(const std::string& n) const {
        return std::find(posted.begin(), posted.end(), n) != posted.end();
    }
    int count(const std::string& n) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), n));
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

/// A scene standing for a game or the menu, by its class name.
class NamedScene : public platform::Scene {
public:
    NamedScene(std::string name) : platform::Scene({320, 480}), name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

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
        devices_.clear();
        platform::setDataFolder("");
        for (auto& d : folders_) fs::remove_all(d);
        ServiceFixture::TearDown();
    }

    Device& device(const std::string& alias, const std::string& photo = "",
                   const std::string& recipient = "", platform::View* view = nullptr) {
        auto d = std::make_unique<Device>();
        d->name = alias;
        d->dir = makeTempFolder("xalvor-net");
        folders_.push_back(d->dir);
        store::Store(d->dir).DATABASE({667, 375});
        std::string error;
        platform::network::Identity me{*net::generateKeyPair(), alias, photo,
                                       photo::framedPhoto(photo, error).value_or("")};
        app::NetworkOptions options;
        options.recipient = recipient;
        options.dataFolder = d->dir.string();
        options.firstRetry = 0.05;
        d->net = std::make_unique<app::NetworkGameNetwork>(std::make_unique<Client>(), endpoint(),
                                                           std::move(me), view, options);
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

    // Whether `d` has heard its opponent's starting-side draw (the menu's start of the game).
    static bool drawn(const Device& d) {
        return d.saw(app::request::DebutMulti) || d.saw(app::request::DebutMulti2);
    }

    // Waits until the service has handled every request `d` sent so far, polling `d` alone: a
    // leaderboard read sent after them is answered only once they have been.
    void served(Device& d) {
        const store::Multi before = d.record();
        ASSERT_TRUE(store::Store(d.dir).MAJMultijoueurOnline1(0, 0, 0, before.Nom1));
        as(d, [&] { d.net->retrieveMyScore(); });
        ASSERT_TRUE(pumpUntil([&] { as(d, [&] { d.net->poll(); }); }, [&] { return d.record().Flag1 == 1; }));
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

    // What a reader sees on the leaderboard (player id -> value).
    std::vector<std::pair<std::string, std::int64_t>> leaderboard() {
        auto reader = peer("reader" + std::to_string(++readers_));
        std::optional<platform::network::LeaderboardRead> board;
        bool done = false;
        reader->client->loadScores(app::kClassement, [&](auto r) {
            board = std::move(r);
            done = true;
        });
        EXPECT_TRUE(reader->until([&] { return done; }));
        std::vector<std::pair<std::string, std::int64_t>> out;
        if (board) {
            for (const auto& s : board->scores) out.emplace_back(s.player, s.value);
        }
        return out;
    }

    std::vector<platform::ObserverToken> tokens_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<fs::path> folders_;
    int readers_ = 0;
};

Event event(Event::Kind kind, std::string match, std::string from) {
    Event e;
    e.kind = kind;
    e.match = std::move(match);
    e.player = std::move(from);
    return e;
}

}  // namespace

TEST(MatchMessages, OnlyMessagesOfKnownNumbersAreAcceptedFromTheirFirstEightBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"no draw", app::NumberMessage{0, 0}.encode(), true},
        {"column 1", app::NumberMessage{0, 1}.encode(), true},
        {"column 8", app::NumberMessage{0, 8}.encode(), true},
        {"codes 10, 11, 14", app::NumberMessage{0, 14}.encode(), true},
        {"smallest draw", app::NumberMessage{0, 100}.encode(), true},
        {"largest number", app::NumberMessage{0, 4294967295u}.encode(), true},
        {"code 9", app::NumberMessage{0, 9}.encode(), false},
        {"code 15 is the game's own", app::NumberMessage{0, 15}.encode(), false},
        {"code 99", app::NumberMessage{0, 99}.encode(), false},
        {"type 1", app::NumberMessage{1, 4}.encode(), false},
        {"seven bytes", {0, 0, 0, 0, 4, 0, 0}, false},
        {"nine bytes", {0, 0, 0, 0, 4, 0, 0, 0, 0}, true},
        {"empty", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::acceptableMatchMessage(c.bytes), c.ok) << c.name;
}

TEST(Achievements, EveryRequestHasItsIdAndTheFourthExpertLevelReportsTheFirst) {
    EXPECT_STREQ(app::achievementFor("reportFacile1"), "grp.facile1");
    EXPECT_STREQ(app::achievementFor("reportOnline3"), "grp.online3");
    EXPECT_STREQ(app::achievementFor("reportExtreme3"), "grp.extreme1");
    EXPECT_EQ(app::achievementFor("reportNothing"), nullptr);
    for (const char* r : app::request::Achievements) EXPECT_NE(app::achievementFor(r), nullptr) << r;
}

TEST_F(GameNetworkTest, OnlineButtonsOnTwoDevicesLoadTheMatchAndDrawOppositeSides) {
    Device& a = device("Ana", kPng);
    Device& b = device("Bo");
    signIn(a);
    signIn(b);
    as(b, [&] { b.net->reportHighScore(42); });
    // One's own photo as the game frames it, at the player picture's size.
    EXPECT_EQ(servertest::pngSize(platform::readFile((a.dir / "PhotoMe.png").string()).value_or("")),
              std::pair(280u, 187u));
    EXPECT_FALSE(fs::exists(b.dir / "PhotoMe.png"));
    // An earlier opponent's photo is not shown for one without a photo.
    ASSERT_TRUE(platform::writeFileAtomic((a.dir / "PhotoAdversaire.png").string(), kPng));

    matchFromOnlineButtons(a, b);
    EXPECT_EQ(a.net->match(), b.net->match());
    EXPECT_TRUE(a.net->matchStarted());
    EXPECT_EQ(a.net->IdAdversaire(), b.net->playerId());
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
    // The service keeps it small (24 x 16); the game frames it at the player picture's size.
    EXPECT_EQ(servertest::pngSize(*photo), std::pair(280u, 187u));
}

// A photo the service does not take (here for want of room) is not shown to its owner either:
// its opponents will see the default picture.
TEST_F(GameNetworkTest, APhotoTheServiceRefusesIsNotShownToItsOwner) {
    stopService();
    serviceOptions_.photoSpace = 0;
    startService();
    Device& a = device("Ana", kPng);
    testing::internal::CaptureStderr();
    signIn(a);
    ASSERT_TRUE(pump([&] { return !fs::exists(a.dir / "PhotoMe.png"); }));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("did not take the photo"), std::string::npos) << said;
}

TEST_F(GameNetworkTest, MoveCodesTravelAsEightByteMessagesIntoTheOtherRecord) {
    Device& a = device("Ana");
    Device& b = device("Bo");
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

TEST_F(GameNetworkTest, ForeignMalformedOrLateEventsNeverReachTheHost) {
    Device& a = device("Ana");
    Device& b = device("Bo");
    signIn(a);
    signIn(b);
    matchFromOnlineButtons(a, b);
    const std::string m = a.net->match();
    const std::string bo = b.net->playerId();
    auto data = [&](std::string match, std::string from, std::vector<std::uint8_t> bytes) {
        Event e = event(Event::Kind::Data, std::move(match), std::move(from));
        e.data = std::move(bytes);
        return e;
    };
    a.posted.clear();
    as(a, [&] {
        a.net->onEvent(data(m, "mallory", app::NumberMessage{0, 3}.encode()));
        a.net->onEvent(data("m999", bo, app::NumberMessage{0, 3}.encode()));
        a.net->onEvent(data(m, bo, {0, 0, 0, 0, 3, 0, 0}));
        a.net->onEvent(data(m, bo, app::NumberMessage{0, 15}.encode()));
        a.net->onEvent(data(m, bo, app::NumberMessage{2, 3}.encode()));
        Event state = event(Event::Kind::PlayerState, "m999", bo);
        state.state = 2;
        a.net->onEvent(state);
    });
    EXPECT_TRUE(a.posted.empty());
    EXPECT_NE(a.record().Colonne, 3);
    as(a, [&] { a.net->onEvent(data(m, bo, app::NumberMessage{0, 3}.encode())); });
    EXPECT_TRUE(a.saw(app::request::ReceptionColonne));
    EXPECT_EQ(a.record().Colonne, 3);

    // The opponent gone twice is one departure; the ended match hears nothing more.
    a.posted.clear();
    as(a, [&] {
        Event gone = event(Event::Kind::PlayerState, m, bo);
        gone.state = 2;
        a.net->onEvent(gone);
        a.net->onEvent(gone);
        gone.state = 1;
        a.net->onEvent(gone);
        a.net->onEvent(data(m, bo, app::NumberMessage{0, 5}.encode()));
    });
    EXPECT_EQ(a.count(app::request::ReceptionColonne), 1);
    EXPECT_EQ(a.count(app::request::DebutMulti3), 0);
    EXPECT_EQ(a.record().Colonne, 15);
}

TEST_F(GameNetworkTest, TheOpponentLeavingGivesMoveCode15AndEndsTheMatch) {
    Device& a = device("Ana");
    Device& b = device("Bo");
    signIn(a);
    signIn(b);
    matchFromOnlineButtons(a, b);
    a.posted.clear();
    b.net.reset();  // the opponent's application is gone
    b.host.reset();
    std::erase_if(devices_, [](auto& d) { return !d->net; });
    ASSERT_TRUE(pump([&] { return a.saw(app::request::ReceptionColonne); }));
    EXPECT_EQ(a.record().Colonne, 15);
    EXPECT_FALSE(a.net->matchStarted());
    EXPECT_TRUE(a.saw(app::request::Online));  // a menu still waiting lets go of the button
}

// The service stops with a match and a search under way: no game can tell whether its
// opponent left, so the match ends as one this game left (code 16, never 15) on both sides,
// and each player whose match or search was cut short hears it in the game's language.
TEST_F(GameNetworkTest, TheServiceStoppingEndsTheMatchAsLeftOnBothSidesAndSaysSo) {
    platform::View viewA({320, 480}), viewB({320, 480}), viewC({320, 480});
    Device& a = device("Ana", "", "", &viewA);
    Device& b = device("Bo", "", "", &viewB);
    Device& c = device("Cy", "", "", &viewC);
    for (Device* d : {&a, &b, &c}) signIn(*d);
    matchFromOnlineButtons(a, b);
    as(c, [&] { c.host->playerAuthenticated(); });  // a random search, alone
    ASSERT_TRUE(pump([&] { return viewC.alert() != nullptr; }));
    store::Store::imposeLangage(0);
    for (Device* d : {&a, &b, &c}) d->posted.clear();

    stopService();
    ASSERT_TRUE(pump([&] { return !a.net->authenticated() && !b.net->authenticated() && !c.net->authenticated(); }));
    for (Device* d : {&a, &b}) {
        SCOPED_TRACE(d->name);
        EXPECT_EQ(d->count(app::request::ReceptionColonne), 1);
        EXPECT_EQ(d->record().Colonne, 16);
        EXPECT_FALSE(d->net->matchStarted());
    }
    EXPECT_TRUE(c.saw(app::request::Online));  // the menu's button is released
    // The players in the match hear the match ended without points; the one searching, that
    // the network cannot be reached.
    for (Device* d : {&a, &b, &c}) {
        SCOPED_TRACE(d->name);
        platform::View& v = d == &a ? viewA : d == &b ? viewB : viewC;
        ASSERT_NE(v.alert(), nullptr);
        EXPECT_EQ(v.alert()->message, d == &c ? app::unreachableSentence(0)
                                               : std::string(app::networkWords(0).connectionLost));
    }
    store::Store::imposeLangage(std::nullopt);
}

TEST_F(GameNetworkTest, AnInvitationBeforeAnyDrawSendsZeroAndWaits) {
    Device& b = device("Bo");
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId());  // Ana invites Bo
    signIn(a);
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

TEST_F(GameNetworkTest, ATakenAliasIsRefusedAndRequestsMadeBeforeTheAnswerGetTheAlert) {
    auto holder = peer("Ana");  // another key holds the alias
    Device& a = device("ana");
    as(a, [&] {
        a.net->authenticateLocalPlayer();
        a.net->findMatch(2, 2, a.host.get());  // sent before the answer: waits for it
        a.net->achievementCenter();
    });
    EXPECT_TRUE(a.posted.empty());
    ASSERT_TRUE(pump([&] { return a.posted.size() >= 4; }));
    EXPECT_FALSE(a.net->enableGameCenter());
    EXPECT_EQ(a.posted, (std::vector<std::string>{app::request::AlerteGameCenter,
                                                  app::request::OnlineCenter,
                                                  app::request::AlerteGameCenter,
                                                  app::request::AchievementCenter}));
}

TEST_F(GameNetworkTest, ANewPlayerTurnedAwayWhileRegistrationsPauseSignsInByItselfLater) {
    stopService();
    serviceOptions_.registrations.sourceBurst = 1;
    serviceOptions_.registrations.perSource = 2;  // one new player every half second
    startService();
    auto first = peer("First");
    Device& a = device("Ana");
    as(a, [&] { a.net->authenticateLocalPlayer(); });
    ASSERT_TRUE(pump([&] { return a.net->authenticated(); }));
}

TEST_F(GameNetworkTest, AMatchmakingRequestBeforeTheSignInAnswerRunsOnceSignedIn) {
    platform::View view({320, 480});
    Device& a = device("Ana", "", "", &view);
    as(a, [&] {
        a.net->authenticateLocalPlayer();
        a.host->playerAuthenticated();
    });
    EXPECT_EQ(view.alert(), nullptr);
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->title, "Online");  // the search runs
    EXPECT_TRUE(a.net->authenticated());
    EXPECT_FALSE(a.saw(app::request::AlerteGameCenter));
}

TEST_F(GameNetworkTest, SearchAndInvitationPanelsAnswerForThePlayer) {
    platform::View viewA({320, 480}), viewB({320, 480});
    Device& a = device("Ana", "", "", &viewA);
    Device& b = device("Bo", "", "", &viewB);
    signIn(a);
    signIn(b);

    // Cancelling the search releases the menu's button.
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(viewA.alert());
    EXPECT_EQ(viewA.alert()->title, "Online");
    as(a, [&] { viewA.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::Online));

    // A match found says that the game waits for the opponent's game, and the panel closes by
    // itself once that game answers (its starting-side draw), without releasing anything. (The
    // cancel is let reach the service first: a match made from the cancelled search would be
    // taken.)
    served(a);
    a.posted.clear();
    as(a, [&] { a.host->playerAuthenticated(); });
    as(b, [&] { b.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return a.saw(app::request::DebutMulti3) && b.saw(app::request::DebutMulti3); }));
    ASSERT_TRUE(pump([&] { return drawn(a) && drawn(b); }));
    EXPECT_EQ(viewA.alert(), nullptr);
    EXPECT_EQ(viewB.alert(), nullptr);
    EXPECT_FALSE(a.saw(app::request::Online));
}

TEST_F(GameNetworkTest, TheInvitersPanelNamesTheInvitedPlayerByAliasAndStillCancels) {
    platform::View viewA({320, 480}), viewB({320, 480});
    viewB.presentScene(std::make_shared<NamedScene>("Menu"));
    Device& b = device("Bo", "", "", &viewB);
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId(), &viewA);
    signIn(a);
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return viewA.alert() && platform::withoutIsolates(viewA.alert()->message) == "Waiting for Bo ..."; }))
        << (viewA.alert() ? viewA.alert()->message : "no alert");
    as(a, [&] { viewA.answerAlert(0); });
    EXPECT_EQ(viewA.alert(), nullptr);
    EXPECT_TRUE(a.saw(app::request::Online));
}

TEST_F(GameNetworkTest, ADeclinedInvitationEndsTheSendersSearch) {
    platform::View viewB({320, 480});
    viewB.presentScene(std::make_shared<NamedScene>("Menu"));
    Device& b = device("Bo", "", "", &viewB);
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId());
    signIn(a);
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return viewB.alert() != nullptr; }));
    EXPECT_EQ(viewB.alert()->title, "Invitation");
    EXPECT_NE(viewB.alert()->message.find("Ana"), std::string::npos);
    as(b, [&] { viewB.answerAlert(0); });  // Decline
    ASSERT_TRUE(pump([&] { return a.saw(app::request::Online); }));
    EXPECT_FALSE(b.saw(app::request::LocalPlayerAuthenticated));
}

TEST_F(GameNetworkTest, InvitationsInAGameAreAnsweredBusyAndTheMenuOpensOneAlertAtATime) {
    // Its inviters share one address, which the service would hold after an invitation ends.
    stopService();
    serviceOptions_.inviteCooldown = std::chrono::milliseconds(0);
    startService();
    platform::View viewB({320, 480});
    viewB.presentScene(std::make_shared<NamedScene>("Jeu"));
    Device& b = device("Bo", "", "", &viewB);
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId());
    Device& c = device("Cy", "", b.net->playerId());
    Device& d = device("Di", "", b.net->playerId());
    signIn(a);
    signIn(c);
    signIn(d);

    as(d, [&] { d.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return d.saw(app::request::Online); }));  // busy ends Di's search
    EXPECT_EQ(viewB.alert(), nullptr);

    viewB.presentScene(std::make_shared<NamedScene>("Menu"));
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return viewB.alert() != nullptr; }));
    as(c, [&] { c.host->playerAuthenticated(); });
    ASSERT_TRUE(pump([&] { return c.saw(app::request::Online); }));  // the second inviter: busy
    EXPECT_FALSE(a.saw(app::request::Online));
    as(b, [&] { viewB.answerAlert(1); });  // Bo accepts Ana's
    EXPECT_EQ(viewB.alert(), nullptr);
    EXPECT_TRUE(b.saw(app::request::LocalPlayerAuthenticated));
}

// The inviter hears why its invitation ended, naming the invited player, in the game's
// language. (Declined and gone: the games' own test, OnlineAlertsTest.)
TEST_F(GameNetworkTest, TheInviterHearsThatTheInvitedPlayerIsBusyOrDidNotAnswer) {
    stopService();
    serviceOptions_.invitation = std::chrono::seconds(1);
    startService();
    platform::View viewA({320, 480}), viewB({320, 480}), viewC({320, 480});
    viewB.presentScene(std::make_shared<NamedScene>("Jeu"));  // Bo plays: busy
    viewC.presentScene(std::make_shared<NamedScene>("Menu"));  // Cy leaves it unanswered
    Device& b = device("Bo", "", "", &viewB);
    Device& c = device("Cy", "", "", &viewC);
    signIn(b);
    signIn(c);
    store::Store::imposeLangage(0);  // French
    struct Case {
        const char* inviter;
        Device& invited;
        const char* said;
    } cases[] = {{"Ana", b, "Bo n'est pas disponible ..."}, {"Di", c, "Cy n'a pas répondu ..."}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.said);
        Device& a = device(k.inviter, "", k.invited.net->playerId(), &viewA);
        signIn(a);
        as(a, [&] { a.host->playerAuthenticated(); });
        ASSERT_TRUE(pump([&] { return a.saw(app::request::Online); }));
        ASSERT_TRUE(pump([&] { return viewA.alert() && viewA.alert()->title == "Invitation"; }));
        EXPECT_EQ(platform::withoutIsolates(viewA.alert()->message), k.said);
        as(a, [&] { viewA.answerAlert(0); });
    }
    store::Store::imposeLangage(std::nullopt);
}

TEST_F(GameNetworkTest, AWithdrawnInvitationClosesItsAlertAndALateAcceptSaysWhy) {
    // Its inviters share one address, which the service would hold after an invitation ends.
    stopService();
    serviceOptions_.inviteCooldown = std::chrono::milliseconds(0);
    startService();
    platform::View viewA({320, 480}), viewB({320, 480}), viewC({320, 480});
    for (auto* v : {&viewA, &viewB, &viewC}) v->presentScene(std::make_shared<NamedScene>("Menu"));
    Device& b = device("Bo", "", "", &viewB);
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId(), &viewA);
    Device& c = device("Cy", "", b.net->playerId(), &viewC);
    signIn(a);
    signIn(c);
    const auto invited = [&] { return viewB.alert() && viewB.alert()->title == "Invitation"; };

    // Ana cancels her search: Bo's alert closes unanswered.
    as(a, [&] { a.host->playerAuthenticated(); });
    ASSERT_TRUE(pump(invited));
    ASSERT_TRUE(viewA.alert() && viewA.alert()->title == "Online");
    as(a, [&] { viewA.answerAlert(0); });
    ASSERT_TRUE(pump([&] { return viewB.alert() == nullptr; }));
    EXPECT_FALSE(b.saw(app::request::LocalPlayerAuthenticated));

    // Cy cancels before Bo's game has heard of it; Bo's accept then tells him why.
    as(c, [&] { c.host->playerAuthenticated(); });
    ASSERT_TRUE(pump(invited));
    as(c, [&] { viewC.answerAlert(0); });
    served(c);
    as(b, [&] { viewB.answerAlert(1); });
    ASSERT_TRUE(b.saw(app::request::LocalPlayerAuthenticated));
    as(b, [&] { b.host->playerAuthenticated(); });  // the host asks for the match
    ASSERT_TRUE(pump([&] { return invited() && viewB.alert()->buttons.size() == 1; }));
    EXPECT_NE(viewB.alert()->message.find("Cy"), std::string::npos) << viewB.alert()->message;
}

TEST_F(GameNetworkTest, EqualDrawsStillGiveOneStartingSide) {
    Device& a = device("Ana");
    Device& b = device("Bo");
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
    // The device of the greater id starts (takes the other's number as "no draw").
    Device& greater = a.net->playerId() > b.net->playerId() ? a : b;
    Device& lesser = &greater == &a ? b : a;
    EXPECT_TRUE(greater.saw(app::request::DebutMulti));
    EXPECT_FALSE(greater.saw(app::request::DebutMulti2));
    EXPECT_TRUE(lesser.saw(app::request::DebutMulti2));
    EXPECT_FALSE(lesser.saw(app::request::DebutMulti));
}

TEST_F(GameNetworkTest, LeaderboardAndAchievementPanelsListTheNetworksRecordsAndReleaseTheButton) {
    platform::View view({320, 480});
    Device& a = device("Ana", "", "", &view);
    signIn(a);
    as(a, [&] {
        a.net->reportHighScore(42);
        a.net->reportAchievement("reportOnline1");
        a.net->leaderboardCenter();
    });
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->title, "Leaderboard");
    EXPECT_EQ(view.alert()->message, "1. \u2068Ana\u2069 42");  // the alias a run of its own
    EXPECT_FALSE(a.saw(app::request::LeaderboardCenter));  // still shown
    as(a, [&] { view.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::LeaderboardCenter));

    as(a, [&] { a.net->achievementCenter(); });
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->message, "Online: 11 points");
    as(a, [&] { view.answerAlert(0); });
    EXPECT_TRUE(a.saw(app::request::AchievementCenter));
}

TEST_F(GameNetworkTest, AfterTheServiceRestartsTheGameSignsInAgainAndHeldReportsArriveOnce) {
    platform::View view({320, 480});
    Device& a = device("Ana", "", "", &view);
    as(a, [&] { a.net->reportHighScore(-3); });  // before any sign-in: no trace
    signIn(a);
    ASSERT_TRUE(a.net->authenticated());

    stopService();
    ASSERT_TRUE(pump([&] { return !a.net->authenticated(); }));
    as(a, [&] {
        a.net->reportHighScore(77);
        a.net->reportAchievement("reportFacile1");
        a.net->leaderboardCenter();  // away: the alert, and the button is released
    });
    EXPECT_TRUE(a.saw(app::request::AlerteGameCenter));
    EXPECT_TRUE(a.saw(app::request::LeaderboardCenter));
    EXPECT_EQ(a.net->heldReports().all().size(), 2u);
    EXPECT_TRUE(fs::exists(a.dir / "held-reports.json"));

    startService();
    ASSERT_TRUE(pump([&] { return a.net->authenticated() && a.net->heldReports().all().empty(); }));
    EXPECT_FALSE(fs::exists(a.dir / "held-reports.json"));
    using Entry = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(leaderboard(), (std::vector<Entry>{{a.net->playerId(), 77}}));

    // The buttons work again without a restart.
    as(a, [&] { a.net->achievementCenter(); });
    ASSERT_TRUE(pump([&] { return view.alert() != nullptr; }));
    EXPECT_EQ(view.alert()->message, "Easy: 1st game won");
}

// Every text of the search, invitation, leaderboard and achievement panels is in the game's
// language, in all eleven rows: English in the English rows, and in the others no English
// text unless the language writes the word the same way. Achievements are listed by name, one
// a line, easy to expert then online. The player who accepts an invitation waits for its
// inviter by name, elided in French before a vowel.
TEST_F(GameNetworkTest, EveryNetworkPanelSpeaksTheGamesLanguage) {
    // The same player is invited once in each language, eleven matches in a row.
    stopService();
    serviceOptions_.inviteCooldown = std::chrono::milliseconds(0);
    serviceOptions_.burst = 1000;
    startService();
    platform::View viewA({320, 480}), viewB({320, 480}), viewC({320, 480});
    for (auto* v : {&viewA, &viewB, &viewC}) v->presentScene(std::make_shared<NamedScene>("Menu"));
    Device& b = device("Bo", "", "", &viewB);
    signIn(b);
    Device& a = device("Ana", "", b.net->playerId(), &viewA);
    Device& c = device("Cy", "", "", &viewC);
    signIn(a);
    signIn(c);
    as(a, [&] {
        for (const char* r : {"reportOnline1", "reportExtreme3", "reportFacile2"}) a.net->reportAchievement(r);
    });
    const std::vector<std::string> english{
        "Looking for an opponent ...", "Cancel", "Leaderboard", "No score yet.", "Achievements",
        "No achievement yet.", "Easy: two lines at once\nExpert: 1st game won\nOnline: 11 points",
        "Waiting for your opponent ...", "Invitation", "Ana invites you to a game.", "Decline", "Accept",
        "Waiting for Bo ...", "Waiting for Ana ..."};
    const std::size_t kAchieved = 6, kWaiting = 7, kInvitationTitle = 8, kWaitingForAna = 13;
    for (int langage = 0; langage < 11; ++langage) {
        SCOPED_TRACE("row " + std::to_string(langage));
        store::Store::imposeLangage(langage);
        std::vector<std::string> shown;
        auto open = [&](Device& d, platform::View& v, const std::function<void()>& ask) {
            as(d, ask);
            return pump([&] { return v.alert() != nullptr; });
        };
        // A random search, then the two views.
        ASSERT_TRUE(open(c, viewC, [&] { c.host->playerAuthenticated(); }));
        shown.push_back(viewC.alert()->message);
        shown.push_back(viewC.alert()->buttons.at(0));
        as(c, [&] { viewC.answerAlert(0); });
        for (bool board : {true, false}) {
            ASSERT_TRUE(open(c, viewC, [&] { board ? c.net->leaderboardCenter() : c.net->achievementCenter(); }));
            shown.push_back(viewC.alert()->title);
            shown.push_back(viewC.alert()->message);
            as(c, [&] { viewC.answerAlert(0); });
        }
        ASSERT_TRUE(open(a, viewA, [&] { a.net->achievementCenter(); }));
        shown.push_back(viewA.alert()->message);
        as(a, [&] { viewA.answerAlert(0); });
        // An invitation, from both sides, accepted.
        as(a, [&] { a.host->playerAuthenticated(); });
        ASSERT_TRUE(viewA.alert());
        shown.push_back(viewA.alert()->message);
        ASSERT_TRUE(pump([&] { return viewB.alert() != nullptr; }));
        shown.push_back(viewB.alert()->title);
        shown.push_back(viewB.alert()->message);
        for (const auto& button : viewB.alert()->buttons) shown.push_back(button);
        ASSERT_TRUE(pump([&] { return viewA.alert() && viewA.alert()->message != shown[kWaiting]; }));
        shown.push_back(viewA.alert()->message);
        a.posted.clear();
        b.posted.clear();
        as(b, [&] { viewB.answerAlert(1); });
        ASSERT_TRUE(b.saw(app::request::LocalPlayerAuthenticated));
        as(b, [&] { b.host->playerAuthenticated(); });
        ASSERT_TRUE(viewB.alert());
        shown.push_back(viewB.alert()->message);
        ASSERT_TRUE(pump([&] { return drawn(a) && drawn(b); }));
        EXPECT_EQ(viewA.alert(), nullptr);  // the opponent's game answered: both panels close
        EXPECT_EQ(viewB.alert(), nullptr);

        for (std::string& s : shown) s = platform::withoutIsolates(s);  // as a reader reads them
        ASSERT_EQ(shown.size(), english.size());
        if (langage == 0) {
            EXPECT_EQ(shown[kAchieved], "Facile : 2 lignes d'un coup\nExpert : 1re partie gagnée\nOnline : 11 points");
            EXPECT_EQ(shown[kWaitingForAna], "En attente d'Ana ...");
        }
        if (langage == 4) {
            EXPECT_EQ(shown[kAchieved], "Leicht: 2 Reihen zugleich\nExperte: 1. Spiel gewonnen\nOnline: 11 Punkte");
        }
        if (langage == 1 || langage == 6) {
            EXPECT_EQ(shown, english);
            continue;
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const bool sameWord = langage == 0 && i == kInvitationTitle;  // French "Invitation"
            if (!sameWord) {
                EXPECT_NE(shown[i], english[i]);
            }
        }
    }
    store::Store::imposeLangage(std::nullopt);
}
