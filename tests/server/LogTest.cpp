// The service's log stays bounded: what one network does again and again, from one address
// or from many, is written once and summed up when the interval ends, while other networks'
// lines still come; and however many networks there are, the log takes a budget of lines a
// minute and says how many it left out.

#include "ServiceFixture.h"
#include "server/LogBudget.h"

using namespace servertest;

TEST(LogBudget, WritesItsLinesAMinuteAndSaysHowManyItLeftOut) {
    using server::LogBudget;
    LogBudget budget(3, 60s);
    std::vector<std::string> said;
    const auto write = [&](const std::string& line) { said.push_back(line); };
    const LogBudget::Clock::time_point t0{};
    int written = 0;
    for (int i = 0; i < 10; ++i) written += budget.admit(t0 + std::chrono::seconds(i));
    EXPECT_EQ(written, 3);
    budget.flush(t0 + 59s, write);
    EXPECT_TRUE(said.empty());
    budget.flush(t0 + 60s, write);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "7 log lines left out in the last 60 s (at most 3 are written in that time)");
    // The next minute has its own lines; one without lines left out says nothing.
    EXPECT_TRUE(budget.admit(t0 + 100s));
    budget.flush(t0 + 200s, write);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_TRUE(LogBudget(0, 60s).admit(t0));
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
    EXPECT_EQ(logged(left), 40u);
    EXPECT_EQ(logged(""), 40u);
}

TEST_F(ServiceTest, RepeatedRefusalsAndSignInsFromOneNetworkAreSummarised) {
    options_.logInterval = 1500ms;
    options_.maxPerAddress = 1;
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
