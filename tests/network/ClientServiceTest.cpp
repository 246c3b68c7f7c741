/*
 * Runs the real server::Service in this process against two ClientHarness clients and drives one
 * whole session through the client's calls. SetUp creates a unique temporary folder with mkdtemp
 * and starts the service in it with a silent log. TearDown destroys the service before it deletes
 * the folder. join connects a harness to the service's port before signing in. After each
 * asynchronous call, the test waits with until() for its completion flag or for an event count,
 * and only then reads the result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "net/Protocol.h"
#include "network/ClientHarness.h"
#include "server/Service.h"

using namespace nettest;

namespace {

// The real service in this process, on a free loopback port, its data in a folder removed
// afterwards.
class ClientAndService : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs the writable buffer from
        // pattern.data(); the string then names the folder it made, and a null return stops the
        // test.
        std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-client-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        server::Options options;
        options.dataDir = dir_;
        options.log = [](const std::string&) {};
        service_ = std::make_unique<server::Service>(options);
        std::string error;
        // start reports a failure through `error`, which is streamed into the assertion message.
        ASSERT_TRUE(service_->start(error)) << error;
    }
    void TearDown() override {
        // The service is destroyed before its data folder is removed.
        service_.reset();
        std::filesystem::remove_all(dir_);
    }

    SignIn join(ClientHarness& h, const std::string& alias) {
        h.connect(service_->port());
        return h.signIn(alias);
    }

    std::string dir_;
    std::unique_ptr<server::Service> service_;
};

}  // namespace

// The client and the service agree on the wire: two players sign in with their keys, are
// matched, exchange moves, read each other, report and read scores and achievements, and a
// leave reaches the other player.
TEST_F(ClientAndService, PlayAWholeSession) {
    ClientHarness ana, bo;
    const SignIn a = join(ana, "Ana");
    const SignIn b = join(bo, "Bo");
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    EXPECT_EQ(a.alias, "Ana");

    bool looking = false;
    // Both empty arguments leave the request without a named opponent; the two pending finds are
    // what pair Ana with Bo.
    ana.client.findMatch("", "", [&](bool ok, const std::string&, const std::string&) { looking = ok; });
    bo.client.findMatch("", "", [](bool, const std::string&, const std::string&) {});
    // Ana's wait needs both her find completion to succeed and exactly one MatchFound event.
    ASSERT_TRUE(ana.until([&] { return looking && ana.count(Event::Kind::MatchFound) == 1; }));
    ASSERT_TRUE(bo.until([&] { return bo.count(Event::Kind::MatchFound) == 1; }));
    // events.back() is the MatchFound event only because nothing arrived after it; its player list
    // names the opponent alone, not Ana.
    const std::string match = ana.events.back().match;
    EXPECT_EQ(ana.events.back().players, std::vector<std::string>{b.id});

    ASSERT_TRUE(ana.client.sendToAll(match, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(bo.until([&] { return bo.count(Event::Kind::Data) == 1; }));
    EXPECT_EQ(bo.events.back().data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bo.events.back().player, a.id);

    std::optional<std::vector<platform::network::PlayerInfo>> seen;
    // value_or turns a failed lookup into an empty vector, so `seen` is set either way and the
    // wait ends; the size check then catches the failure.
    bo.client.lookupPlayers({a.id}, [&](auto players) { seen = players.value_or(decltype(seen)::value_type{}); });
    ASSERT_TRUE(bo.until([&] { return seen.has_value(); }));
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->front().alias, "Ana");

    const std::string board(::net::kLeaderboard);
    EXPECT_EQ(ana.report(42, board), Delivery::Acknowledged);
    std::optional<Delivery> outOfRange;
    // The -1 report and the score read are issued together and waited on together; the read must
    // then hold only the acknowledged 42.
    ana.client.reportScore(board, -1, [&](Delivery d) { outOfRange = d; });
    std::optional<platform::network::LeaderboardRead> read;
    ana.client.loadScores(board, [&](auto r) { read = r.value_or(platform::network::LeaderboardRead{}); });
    ASSERT_TRUE(ana.until([&] { return outOfRange && read; }));
    EXPECT_EQ(*outOfRange, Delivery::Refused);
    ASSERT_EQ(read->scores.size(), 1u);
    EXPECT_EQ(read->scores[0].value, 42);
    ASSERT_TRUE(read->local);
    EXPECT_EQ(read->local->player, a.id);

    std::optional<Delivery> achieved;
    std::optional<std::vector<platform::network::Achievement>> list;
    bo.client.reportAchievement(std::string(::net::kAchievements[0]), 50, [&](Delivery d) { achieved = d; });
    bo.client.loadAchievements([&](auto l) { list = l.value_or(decltype(list)::value_type{}); });
    ASSERT_TRUE(bo.until([&] { return achieved && list; }));
    EXPECT_EQ(*achieved, Delivery::Acknowledged);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().percent, 50);

    bo.client.leaveMatch(match);
    ASSERT_TRUE(ana.until([&] { return ana.count(Event::Kind::PlayerState) == 1; }));
    // Bo's leave reaches Ana as exactly one PlayerState event, carrying state 2.
    EXPECT_EQ(ana.events.back().state, 2);
    EXPECT_EQ(ana.count(Event::Kind::Lost) + bo.count(Event::Kind::Lost), 0u);
}
