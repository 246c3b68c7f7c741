// The service's log stays bounded: what one network does again and again, from one address
// or from many, is written once and summed up when the interval ends, while other networks'
// lines still come; and however many networks there are, the log takes a budget of lines a
// minute and says how many it left out.

#include <algorithm>
#include <atomic>
#include <thread>

#include "Db.h"
#include "ServiceFixture.h"
#include "server/LogBudget.h"
#include "server/SourceLog.h"

using namespace servertest;

TEST(LogBudget, WritesItsLinesAMinuteEveryBarAndRoomForErrorsAndSaysWhatItLeftOut) {
    using server::LogBudget;
    LogBudget budget(10, 60s);  // 8 for any line and bars together, 2 more for storage errors
    std::vector<std::string> said;
    const auto write = [&](const std::string& line) { said.push_back(line); };
    const LogBudget::Clock::time_point t0{};
    int written = 0;
    for (int i = 0; i < 12; ++i) written += budget.admit(t0 + 1s, "sign-in", "10.0." + std::to_string(i) + ".0/24");
    for (int i = 0; i < 3; ++i) written += budget.admit(t0 + 2s, "refused (bad-alias)", "10.1.0.0/24");
    EXPECT_EQ(written, 8);
    // However many bars come, each is written; storage errors still have their share.
    int bars = 0, errors = 0;
    for (int i = 0; i < 25; ++i) {
        bars += budget.admit(t0 + 3s, server::kBarredKind, "10.2." + std::to_string(i) + ".0/24");
    }
    for (int i = 0; i < 3; ++i) errors += budget.admit(t0 + 4s, "error: a score could not be stored", "storage");
    EXPECT_EQ(bars, 25);
    EXPECT_EQ(errors, 2);
    budget.flush(t0 + 59s, write);
    EXPECT_TRUE(said.empty());
    budget.flush(t0 + 61s, write);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "8 log lines left out in the last 60 s (at most 10 besides bars are written in that time): "
                       "4 \"sign-in\" from 4 networks, 3 \"refused (bad-alias)\" from 1 network, 1 \"error: a "
                       "score could not be stored\" from 1 network");
    // In the next minute bars come first and take the other lines' room, not the errors'.
    written = bars = errors = 0;
    for (int i = 0; i < 6; ++i) bars += budget.admit(t0 + 100s, server::kBarredKind, "10.3.0.0/24");
    for (int i = 0; i < 4; ++i) written += budget.admit(t0 + 101s, "match", "10.3.0.0/24");
    for (int i = 0; i < 10; ++i) errors += budget.admit(t0 + 102s, "error: a sign-in could not be stored", "storage");
    EXPECT_EQ(bars, 6);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(errors, 8);
    // At the stop, what was left out so far is said, over the time it took.
    budget.flush(t0 + 110s, write, true);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("4 log lines left out in the last 10 s (at most 10", 0), 0u) << said[1];
    // A minute without lines left out says nothing.
    EXPECT_TRUE(budget.admit(t0 + 200s, "sign-in", "10.0.0.0/24"));
    budget.flush(t0 + 300s, write);
    EXPECT_EQ(said.size(), 2u);
    EXPECT_TRUE(LogBudget(0, 60s).admit(t0, "sign-in", "10.0.0.0/24"));
}

// Many networks doing one thing make one summary line, not one each; a lone network keeps its
// own; at the stop what was counted is written at once.
TEST(SourceLog, SummariesOfManyNetworksOfOneKindMakeOneLine) {
    using server::SourceLog;
    SourceLog log(60s, 65536);
    std::vector<std::string> said;
    const auto write = [&](const std::string& line) { said.push_back(line); };
    const SourceLog::Clock::time_point t0{};
    int written = 0;
    for (int i = 0; i < 4; ++i) written += log.admit("127.0.0.0/24", "refused a connection", t0);
    for (int n = 0; n < 256; ++n) {
        const std::string network = "10.0." + std::to_string(n) + ".0/24";
        for (int i = 0; i < (n == 7 ? 5 : 3); ++i) written += log.admit(network, "sign-in", t0 + 1s);
    }
    EXPECT_EQ(written, 1 + 256);
    log.flush(t0 + 59s, write);
    EXPECT_TRUE(said.empty());
    log.flush(t0 + 60s, write);
    std::sort(said.begin(), said.end());
    const std::vector<std::string> expected{
        "127.0.0.0/24: 3 more like \"refused a connection\" in the last 60 s",
        "256 networks: 514 more like \"sign-in\" in the last 60 s (the most, 4, from 10.0.7.0/24)"};
    EXPECT_EQ(said, expected);
    // A network that goes on is summed up, not written again; at the stop its count comes.
    said.clear();
    EXPECT_FALSE(log.admit("10.0.7.0/24", "sign-in", t0 + 61s));
    EXPECT_TRUE(log.admit("10.0.7.0/24", "match", t0 + 61s));
    log.flush(t0 + 70s, write, true);
    EXPECT_EQ(said, std::vector<std::string>{"10.0.7.0/24: 1 more like \"sign-in\" in the last 10 s"});
}

// Beside a flood of bad aliases from many networks that spends the log's budget, a client
// closed and barred for its strikes and a score that cannot be stored are written; at the
// stop the line of what was left out names its kinds and how many networks they came from.
TEST_F(ServiceTest, BarsAndStorageErrorsAreWrittenBesideAFloodFromManyNetworks) {
    options_.logInterval = 60s;
    options_.logBudget = 20;
    start();
    auto scorer = player("Scorer", "", "127.0.1.1");
    for (int n = 1; n <= 30; ++n) {
        auto c = connect(("127.3." + std::to_string(n) + ".1").c_str());
        EXPECT_EQ(c->ask(c->login(*net::generateKeyPair(), "a\tb")).value("reason", ""), "bad-alias");
    }
    const std::size_t floodWritten = logged("refused (bad-alias)");
    EXPECT_LT(floodWritten, 30u);
    // A full disk, as far as scores go.
    ASSERT_TRUE(write(dir_.file("network.db"),
                      "CREATE TRIGGER full BEFORE INSERT ON scores BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_EQ(scorer->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 3}}).value("ok", true), false);
    EXPECT_TRUE(eventually([&] { return logged("error: a score of " + scorer->id + " could not be stored") == 1; }));
    auto striker = connect("127.0.2.1");
    std::string lines;
    for (int i = 0; i < server::limits::kStrikes; ++i) lines += R"({"op":"nope"})" "\n";
    striker->sendRaw(lines);
    EXPECT_TRUE(striker->closedByPeer());
    EXPECT_TRUE(eventually([&] { return logged(": too many failed or malformed requests") == 1; }));
    service_->stop();
    EXPECT_EQ(logged("log lines left out"), 1u);
    EXPECT_EQ(logged(std::to_string(30 - floodWritten) + " \"refused (bad-alias)\" from " +
                     std::to_string(30 - floodWritten) + " networks"),
              1u);
}

// Five hundred addresses of as many networks, each barred for its strikes within a minute, as
// a flood at the service's defaults: every bar is named by a line of its own, while the flood's
// other lines (its refusals) stay within the budget and are counted in the line of what was
// left out. What a barred address did since its last line is said at the stop too.
TEST_F(ServiceTest, EveryBarIsNamedHoweverManyComeInAMinute) {
    options_.logInterval = server::limits::kLogInterval;
    options_.logBudget = server::limits::kLogBudget;
    start();
    constexpr int kAddresses = 500, kThreads = 5;
    const auto address = [](int i) {
        return "127." + std::to_string(100 + i / 250) + "." + std::to_string(i % 250) + ".1";
    };
    std::string strikes;
    for (int i = 0; i < server::limits::kStrikes; ++i) strikes += R"({"op":"nope"})" "\n";
    std::vector<std::thread> threads;
    std::atomic<int> closed{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kAddresses; i += kThreads) {
                RawClient c;
                if (c.connect(port_, address(i).c_str()) && c.sendRaw(strikes) && c.closedByPeer(5s)) ++closed;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(closed, kAddresses);
    const std::string barred = ": too many failed or malformed requests: its address is barred for 10 s";
    EXPECT_TRUE(eventually([&] { return logged(barred) == std::size_t(kAddresses); }));
    for (int i = 0; i < kAddresses; ++i) EXPECT_EQ(logged("(not signed in) " + address(i) + barred), 1u) << address(i);
    const std::size_t refusals = logged("refused (unknown)");
    EXPECT_GT(refusals, 0u);
    // Each bar took the room of a refusal: the refusals had about half of it.
    EXPECT_LE(refusals, server::LogBudget::anyLines(server::limits::kLogBudget) / 2 + kThreads);
    // A barred address failing again: the stop says it, as it says what the log only counted.
    {
        RawClient again;
        ASSERT_TRUE(again.connect(port_, address(0).c_str()));
        ASSERT_TRUE(again.event("welcome"));
        again.sendRaw(R"({"op":"nope"})" "\n");
        EXPECT_TRUE(again.closedByPeer());
    }
    service_->stop();
    EXPECT_EQ(logged(std::to_string(kAddresses - refusals) + " \"refused (unknown)\" from " +
                     std::to_string(kAddresses - refusals) + " networks"),
              1u);
    const std::string more = ": " + std::string(server::kBarredKind) + ": 1 more from its address";
    EXPECT_EQ(logged("(not signed in) " + address(0) + more), 1u);
    EXPECT_EQ(logged("127.100.0.0/24: 1 more like \"refused (unknown)\""), 1u);
    // Started, the refusals and bars, those two, what was left out, stopped.
    EXPECT_EQ(logged(""), 1 + refusals + kAddresses + 2 + 1 + 1);
}

// Clients from many addresses of one network, then from many networks, each reading the
// welcome and leaving: one line for the network, and no more than the budget for them all.
TEST_F(ServiceTest, ManyAddressesOfOneNetworkAndManyNetworksKeepTheLogSmall) {
    options_.logInterval = 60s;
    options_.logBudget = 40;
    start();
    const auto visit = [&](const std::string& from) {
        auto c = connect(from.c_str());
        EXPECT_TRUE(c->event("welcome"));
    };
    const auto settled = [&] { return eventually([&] { return service_->stats().connections == 0; }); };
    const std::string left = "closed before its first request";
    for (int i = 1; i <= 200; ++i) visit("127.0.1." + std::to_string(i));
    ASSERT_TRUE(settled());
    EXPECT_EQ(logged(left), 1u);
    for (int i = 1; i <= 200; ++i) visit("127.1." + std::to_string(i) + ".1");
    ASSERT_TRUE(settled());
    // A fifth of the budget is kept for storage errors.
    EXPECT_EQ(logged(left), server::LogBudget::anyLines(40));
    EXPECT_EQ(logged(""), server::LogBudget::anyLines(40) + 1);  // and that the service started
}

TEST_F(ServiceTest, RepeatedRefusalsAndSignInsFromOneNetworkAreSummarised) {
    options_.logInterval = 1500ms;
    options_.maxPerAddress = 1;
    options_.roomAfter = std::chrono::hours(1);  // the held connection keeps its place throughout
    start();
    // One source opening connections that are refused.
    auto held = connect("127.0.0.4");
    ASSERT_TRUE(held->event("welcome"));
    for (int i = 0; i < 30; ++i) {
        auto refused = connect("127.0.0.4");
        EXPECT_TRUE(refused->closedByPeer());
    }
    // One key signing in over and over from another address of the network.
    const auto key = net::generateKeyPair();
    for (int i = 0; i < 10; ++i) {
        auto c = connect("127.0.0.5");
        ASSERT_TRUE(c->signIn("Looper", key).value("ok", false));
    }
    EXPECT_EQ(logged("refused a connection from 127.0.0.4"), 1u);
    EXPECT_EQ(logged("sign-in "), 1u);
    // Another network's own lines are written.
    auto other = connect("127.0.7.6");
    EXPECT_TRUE(other->signIn("Other").value("ok", false));
    EXPECT_EQ(logged("sign-in "), 2u);
    // When the interval ends, one line each says how many more there were.
    EXPECT_TRUE(eventually([&] { return logged("127.0.0.0/24: 29 more like \"refused a connection\"") == 1; }, 5s));
    EXPECT_TRUE(eventually([&] { return logged("127.0.0.0/24: 9 more like \"sign-in\"") == 1; }, 2s));
}

TEST_F(ServiceTest, AConnectionClosedForALineTooLongIsLogged) {
    start();
    auto c = connect();
    ASSERT_TRUE(c->event("welcome"));
    c->sendRaw(std::string(server::limits::kLoginLine + 10, 'x') + "\n");
    json bye;
    EXPECT_TRUE(c->closedByPeer(3s, &bye));
    EXPECT_EQ(bye["reason"], "size");
    EXPECT_TRUE(eventually([&] { return logged("closed: line too long") == 1; }));
}

// A storage error names whose it was, in plain words: a newcomer's sign-in by its key and
// address (it has no player yet), a player's write by its id.
TEST_F(ServiceTest, StorageErrorLinesNameWhoseSignInOrWriteFailed) {
    start();
    auto achiever = player("Achiever");
    ASSERT_TRUE(write(dir_.file("network.db"),
                      "CREATE TRIGGER full BEFORE INSERT ON players BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                      "CREATE TRIGGER fuller BEFORE INSERT ON achievements BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const auto key = *net::generateKeyPair();
    EXPECT_EQ(connect("127.0.0.3")->signIn("Newcomer", key).value("reason", ""), "refused");
    const std::string id = net::playerId(key.publicKey);
    EXPECT_TRUE(eventually([&] { return logged("error: a sign-in of " + id + " from 127.0.0.3 could not be stored") == 1; }));
    EXPECT_EQ(achiever->ask({{"op", "achieve"}, {"id", "grp.online1"}, {"percent", 50}}).value("reason", ""), "refused");
    EXPECT_TRUE(eventually([&] { return logged("error: an achievement of " + achiever->id + " could not be stored") == 1; }));
}
