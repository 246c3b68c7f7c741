// What a hostile client cannot do: change what is not its own, pass the ranges, flood the
// service or make it hold memory, and keep honest players out meanwhile.

#include <fcntl.h>

#include <array>
#include <thread>

#include "ServiceFixture.h"
#include "TestPng.h"

using namespace servertest;

TEST_F(ServiceTest, APlayerChangesOnlyItsOwnEntriesWithinRange) {
    start();
    auto a = player("Ana"), b = player("Bo");
    ASSERT_TRUE(b->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 40}}).value("ok", false));
    struct Case {
        const char* name;
        json request;
        const char* reason;
    };
    const Case cases[] = {
        {"negative score", {{"op", "report"}, {"board", "grp.classement"}, {"value", -1}}, "range"},
        {"score past 32 bits", {{"op", "report"}, {"board", "grp.classement"}, {"value", 2147483648LL}}, "range"},
        {"huge unsigned score", {{"op", "report"}, {"board", "grp.classement"}, {"value", 18446744073709551615ULL}}, "range"},
        {"fractional score", {{"op", "report"}, {"board", "grp.classement"}, {"value", 1.5}}, "protocol"},
        {"score as text", {{"op", "report"}, {"board", "grp.classement"}, {"value", "12"}}, "protocol"},
        {"unknown leaderboard", {{"op", "report"}, {"board", "grp.other"}, {"value", 1}}, "unknown"},
        {"unknown leaderboard read", {{"op", "scores"}, {"board", "grp.new"}}, "unknown"},
        {"unknown achievement", {{"op", "achieve"}, {"id", "grp.extreme3"}, {"percent", 100}}, "unknown"},
        {"percent past 100", {{"op", "achieve"}, {"id", "grp.online1"}, {"percent", 100.5}}, "range"},
        {"negative percent", {{"op", "achieve"}, {"id", "grp.online1"}, {"percent", -1}}, "range"},
        {"unknown request", {{"op", "grant"}, {"id", "grp.online1"}}, "unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(a->ask(c.request)["reason"], c.reason) << c.name;
    EXPECT_EQ(logged("refused (range)"), 1u);  // logged once per connection and reason
    // Naming another player in a report changes only the sender's entry.
    ASSERT_TRUE(a->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 7}, {"player", b->id}, {"id", b->id}})
                    .value("ok", false));
    const json read = a->ask({{"op", "scores"}, {"board", "grp.classement"}});
    ASSERT_EQ(read["scores"].size(), 2u);
    EXPECT_EQ(read["scores"][0]["id"], b->id);
    EXPECT_EQ(read["scores"][0]["value"], 40);
    EXPECT_EQ(read["local"]["value"], 7);
    EXPECT_EQ(read["local"]["rank"], 2);
}

TEST_F(ServiceTest, PhotoAndAliasAreSeenOnlyByOpponentsAndLeaderboardReaders) {
    start();
    auto a = player("Ana", makePng(40, 30)), b = player("Bo"), stranger = player("Cy");
    const json ask{{"op", "players"}, {"ids", {a->id}}};
    EXPECT_EQ(stranger->ask(ask)["reason"], "unknown");
    EXPECT_EQ(a->ask(ask)["players"][0]["alias"], "Ana");  // itself
    pair(*a, *b);
    const json seen = b->ask(ask);
    ASSERT_EQ(seen["players"].size(), 1u);
    EXPECT_EQ(pngSize(*net::fromBase64(seen["players"][0]["photo"].get<std::string>())),
              std::pair(40u, 30u));
    // Once on a leaderboard, its readers may see it.
    ASSERT_TRUE(a->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 3}}).value("ok", false));
    EXPECT_EQ(stranger->ask(ask)["players"][0]["alias"], "Ana");
}

TEST_F(ServiceTest, RequestRateIsLimitedPerConnection) {
    options_.rate = 1;
    options_.burst = 5;
    start();
    auto a = player("Ana");  // the sign-in took one token
    int refused = 0;
    for (int i = 0; i < 8; ++i) refused += a->ask({{"op", "cancel"}})["reason"] == "rate";
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(logged("refused (rate)"), 1u);
    auto b = player("Bo");  // another connection has its own bucket
    EXPECT_TRUE(b->ask({{"op", "cancel"}}).value("ok", false));
}

TEST_F(ServiceTest, AReaderThatDoesNotReadIsDroppedAndItsOpponentGoesOn) {
    options_.maxOutput = 64 * 1024;
    options_.rate = 1e6;
    options_.burst = 1e6;
    start();
    auto a = player("Ana"), b = player("Bo");
    const std::string match = pair(*a, *b);
    ::setsockopt(b->fd(), SOL_SOCKET, SO_RCVBUF, std::array<int, 1>{4096}.data(), sizeof(int));
    const json move{{"op", "send"}, {"match", match}, {"data", net::toBase64(std::string(4000, 'm'))}};
    std::optional<json> state;
    for (int i = 0; i < 2000 && !state; ++i) {
        a->send(move);
        if (i % 50 == 49) state = a->event("state", 10ms);
    }
    if (!state) state = a->event("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["player"], b->id);
    EXPECT_EQ(logged("slow reader"), 1u);
    EXPECT_TRUE(a->ask({{"op", "cancel"}}, 5s).value("ok", false));
}

TEST_F(ServiceTest, FloodsStayUnderTheMemoryCapsWhileAnHonestClientSignsIn) {
    options_.rate = 1e6;
    options_.burst = 1e6;
    options_.maxPerAddress = 600;
    options_.totalMemory = 4u << 20;
    options_.maxAnswer = 64u << 10;
    start();
    // Its own large photo asked many times: refused before any answer is built; 3,000 ids
    // in one line close the connection.
    auto greedy = player("Greedy", makePng(200, 200));
    EXPECT_EQ(greedy->ask({{"op", "players"}, {"ids", {greedy->id, greedy->id}}})["reason"], "protocol");
    auto b = player("Bo"), c = player("Cy", makePng(220, 180));
    greedy->ask({{"op", "leave"}, {"match", pair(*greedy, *b)}});
    pair(*greedy, *c);
    greedy->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 1}});
    EXPECT_EQ(greedy->ask({{"op", "players"}, {"ids", {greedy->id, c->id, "p1", "p2", "p3"}}})["reason"], "size");
    json ids = json::array();
    for (int i = 0; i < 3000; ++i) ids.push_back(greedy->id);
    json bye;
    greedy->send({{"op", "players"}, {"ids", ids}});
    EXPECT_TRUE(greedy->closedByPeer(3s, &bye));
    EXPECT_EQ(bye["reason"], "size");

    // Pipelined cancels, never read: the service stops reading them.
    auto flooder = player("Flood");
    std::string burst;
    for (int i = 0; i < 2000; ++i) burst += R"({"op":"cancel","rid":1})" "\n";
    ::fcntl(flooder->fd(), F_SETFL, O_NONBLOCK);
    for (int i = 0; i < 50; ++i) ::send(flooder->fd(), burst.data(), burst.size(), MSG_NOSIGNAL);

    // 500 half-sent photos of signed-in players, each on its own connection.
    std::vector<std::unique_ptr<RawClient>> halves;
    const std::string half(32 * 1024, ' ');
    for (int i = 0; i < 500; ++i) {
        auto c = player("Half" + std::to_string(i));
        ::fcntl(c->fd(), F_SETFL, O_NONBLOCK);
        ::send(c->fd(), half.data(), half.size(), MSG_NOSIGNAL);
        halves.push_back(std::move(c));
    }
    auto honest = connect("127.0.0.2");
    const json reply = honest->signIn("Honest");
    EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
    const auto stats = service_->stats();
    // Past the shared cap only each connection's own small allowance grows.
    EXPECT_LE(stats.peakBuffered,
              options_.totalMemory + options_.connectionMemory + 510 * server::limits::kOwnAllowance);
    EXPECT_GT(logged("service memory cap"), 0u);
}

TEST_F(ServiceTest, ConnectionLimitsRefuseWithAReasonAndFreeUpWhenConnectionsDrop) {
    options_.maxConnections = 8;
    options_.maxPerAddress = 3;
    start();
    std::vector<std::unique_ptr<RawClient>> hogs;
    for (int i = 0; i < 3; ++i) hogs.push_back(player("Hog" + std::to_string(i)));
    json bye;
    auto refused = connect();
    EXPECT_TRUE(refused->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "limit");
    EXPECT_EQ(bye["error"], "too many connections from this address");
    auto fromElsewhere = connect("127.0.0.2");
    EXPECT_TRUE(fromElsewhere->signIn("Other").value("ok", false));
    hogs.clear();
    for (int tries = 0; tries < 100 && service_->stats().connections > 1; ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(connect()->signIn("Honest").value("ok", false));
}

TEST_F(ServiceTest, SilentConnectionsArePingedThenClosed) {
    options_.ping = 20ms;
    options_.idle = 200ms;
    start();
    auto a = player("Ana");
    EXPECT_TRUE(a->event("ping", 1s));
    json bye;
    EXPECT_TRUE(a->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "idle");
    // One that answers the pings stays.
    auto b = player("Bo");
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(b->event("ping", 1s));
        b->send({{"op", "pong"}});
    }
    EXPECT_TRUE(b->ask({{"op", "cancel"}}).value("ok", false));
}

TEST_F(ServiceTest, ShortRequestsArrivingTogetherAreAllTakenWhileALongTailStillCloses) {
    options_.rate = 1e6;
    options_.burst = 1e6;
    start();
    auto ana = player("Ana"), bo = player("Bo");
    // About 40 KiB of short requests in one write: far past the line limit together.
    std::string burst;
    const int count = 1500;
    for (int i = 0; i < count; ++i) burst += R"({"op":"cancel","rid":)" + std::to_string(1000 + i) + "}\n";
    ASSERT_GT(burst.size(), 2 * server::limits::kRequestLine);
    ASSERT_TRUE(ana->sendRaw(burst));
    int answered = 0;
    while (answered < count) {
        auto reply = ana->event("reply");
        if (!reply || !reply->value("ok", false)) break;
        ++answered;
    }
    EXPECT_EQ(answered, count);
    const std::string match = pair(*ana, *bo);
    ASSERT_TRUE(ana->ask({{"op", "send"}, {"match", match}, {"data", net::toBase64("move")}}).value("ok", false));
    EXPECT_TRUE(bo->event("data"));
    // A line that is still growing past the limit closes the connection.
    json bye;
    ana->sendRaw(R"({"op":"cancel","pad":")" + std::string(server::limits::kRequestLine, 'x'));
    EXPECT_TRUE(ana->closedByPeer(3s, &bye));
    EXPECT_EQ(bye["reason"], "size");
}

// A connection that floods refused requests (unknown ones, or valid ones past its rate) is
// closed after its strikes, and its key waits before signing in again; an honest pair's match
// goes on meanwhile.
TEST_F(ServiceTest, AFloodOfRefusedRequestsClosesItsConnectionWhileAMatchGoesOn) {
    options_.burst = 4;
    options_.strikeOutPause = 60s;
    start();
    auto a = player("Ana"), b = player("Bo");
    const std::string match = pair(*a, *b);
    const struct {
        const char *request, *source, *alias;
    } floods[] = {{R"({"op":"nope"})", "127.0.0.2", "Unknown"}, {R"({"op":"cancel"})", "127.0.0.3", "Rapid"}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.request);
        auto flooder = connect(flood.source);
        ASSERT_TRUE(flooder->signIn(flood.alias).value("ok", false));
        std::string lines;
        for (int i = 0; i < 4 + server::limits::kStrikes; ++i) lines += std::string(flood.request) + "\n";
        flooder->sendRaw(lines);
        json bye;
        EXPECT_TRUE(flooder->closedByPeer(3s, &bye));
        EXPECT_EQ(bye["reason"], "limit");
        const std::string data = net::toBase64("move");
        a->send({{"op", "send"}, {"match", match}, {"data", data}});
        auto got = b->event("data");
        ASSERT_TRUE(got);
        EXPECT_EQ((*got)["data"], data);
        // Its key is refused for a while, with the reason; other keys, of its address too, are not.
        const json again = connect(flood.source)->signIn(flood.alias, flooder->key());
        EXPECT_EQ(again["reason"], "limit");
        EXPECT_NE(again.value("error", "").find("too many refused requests"), std::string::npos) << again;
        EXPECT_TRUE(connect(flood.source)->signIn(std::string("Honest") + flood.alias).value("ok", false));
    }
}
