// Failures before sign-in counted per address across its connections: a few on each of many
// connections bar the address within moments, the bar grows while it goes on failing and is
// logged, and players who prove their key still sign in from behind it.

#include <atomic>
#include <thread>

#include "ServiceFixture.h"
#include "server/AddressBars.h"

using namespace servertest;

namespace {

// `n` sign-ins whose signature is not the key's, as one batch.
std::string badLogins(RawClient& c, int n) {
    json login = c.login(*net::generateKeyPair(), "Guesser");
    login["sig"] = net::toBase64(std::string(64, 'x'));
    std::string lines;
    for (int i = 0; i < n; ++i) lines += login.dump() + "\n";
    return lines;
}

// A failure of `source` (of the subscriber network `subscriber`, empty for IPv4).
server::AddressBars::Failed fail(server::AddressBars& bars, const std::string& source, server::Clock::time_point at,
                                 bool last = false, const std::string& subscriber = "") {
    return bars.fail({source, "n", subscriber}, at, last);
}

// Connects from `from`, sends 15 bad sign-ins (one short of a connection's strikes) and closes.
void failAndClose(std::uint16_t port, const char* from) {
    RawClient c;
    if (c.connect(port, from)) c.sendRaw(badLogins(c, server::limits::kStrikes - 1));
}

}  // namespace

TEST_F(ServiceTest, FailuresSpreadOverConnectionsBarTheirAddressAtOnceAndGrowItsBar) {
    start();
    // The first connection's 15 failures are counted; the second's first one bars the address.
    auto first = connect("127.0.4.1");
    first->sendRaw(badLogins(*first, server::limits::kStrikes - 1));
    for (int i = 0; i < server::limits::kStrikes - 1; ++i) EXPECT_TRUE(first->event("reply")) << i;
    first.reset();
    auto second = connect("127.0.4.1");
    second->sendRaw(badLogins(*second, server::limits::kStrikes - 1));
    EXPECT_TRUE(second->event("reply"));
    EXPECT_TRUE(second->closedByPeer(3s));
    EXPECT_TRUE(eventually([&] { return logged("127.0.4.1: too many failed or malformed requests: its address "
                                               "is barred for 10 s") == 1; }));
    // From then on one failure closes a connection, and each makes the bar longer.
    for (const char* bar : {"20 s", "40 s"}) {
        auto c = connect("127.0.4.1");
        json bye;
        EXPECT_EQ(c->ask(json::parse(badLogins(*c, 1))).value("reason", ""), "bad-signature");
        EXPECT_TRUE(c->closedByPeer(3s, &bye));
        EXPECT_EQ(bye.value("reason", ""), "limit");
        EXPECT_TRUE(eventually([&] { return logged(std::string("it is barred for ") + bar) == 1; })) << bar;
    }
    // Another address is not barred: one failure leaves its connection open.
    auto other = connect("127.0.4.2");
    EXPECT_EQ(other->ask(json::parse(badLogins(*other, 1))).value("reason", ""), "bad-signature");
    EXPECT_TRUE(other->signIn("Other").value("ok", false));
}

TEST_F(ServiceTest, KnownKeysAndNewcomersSignInFromABarredAddressWhileItGoesOnFailing) {
    start();
    const char* school = "127.0.4.3";
    std::vector<net::KeyPair> known;
    for (int i = 0; i < 10; ++i) {
        known.push_back(*net::generateKeyPair());
        ASSERT_TRUE(connect(school)->signIn("Pupil " + std::to_string(i), known.back()).value("ok", false));
    }
    std::atomic<bool> done{false};
    std::atomic<int> attempts{0};
    std::vector<std::thread> attackers;
    for (int t = 0; t < 4; ++t) {
        attackers.emplace_back([&] {
            while (!done) {
                failAndClose(port_, school);
                ++attempts;
            }
        });
    }
    ASSERT_TRUE(eventually([&] { return logged("its address is barred") == 1; }));
    // The class signs in together, twice, and five newcomers with it.
    std::atomic<int> in{0}, newcomers{0};
    std::vector<std::thread> pupils;
    for (std::size_t i = 0; i < known.size(); ++i) {
        pupils.emplace_back([&, i] {
            for (int round = 0; round < 2; ++round) {
                RawClient c;
                in += c.connect(port_, school) && c.signIn("Pupil " + std::to_string(i), known[i]).value("ok", false);
            }
        });
    }
    for (int i = 0; i < 5; ++i) {
        pupils.emplace_back([&, i] {
            RawClient c;
            newcomers += c.connect(port_, school) && c.signIn("Newcomer " + std::to_string(i)).value("ok", false);
        });
    }
    for (auto& t : pupils) t.join();
    done = true;
    for (auto& t : attackers) t.join();
    EXPECT_EQ(in, 20);
    EXPECT_EQ(newcomers, 5);
    EXPECT_GT(attempts.load(), 30);
    EXPECT_EQ(logged("its address is barred"), 1u);
}

TEST_F(ServiceTest, ABarredAddressOverTlsHandshakesInTurnsAndSignsInAKnownKey) {
    const std::string cert = useTls();
    start();
    const auto key = *net::generateKeyPair();
    {
        RawClient c;
        ASSERT_TRUE(c.connectTls(port_, cert));
        ASSERT_TRUE(c.signIn("Known", key).value("ok", false));
    }
    RawClient striker;
    ASSERT_TRUE(striker.connectTls(port_, cert));
    striker.sendRaw(badLogins(striker, server::limits::kStrikes));
    EXPECT_TRUE(striker.closedByPeer(3s));
    ASSERT_TRUE(eventually([&] { return logged("its address is barred for 10 s") == 1; }));
    // More connections than a second's turns: each handshakes in its turn, none is refused.
    std::vector<std::unique_ptr<RawClient>> crowd;
    int connected = 0;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(std::make_unique<RawClient>());
        connected += crowd.back()->connectTls(port_, cert) && crowd.back()->event("welcome").has_value();
    }
    EXPECT_EQ(connected, 40);
    crowd.clear();
    RawClient known;
    ASSERT_TRUE(known.connectTls(port_, cert));
    EXPECT_TRUE(known.signIn("Known", key).value("ok", false));
}

// A line that is no request before sign-in fails like a bad signature: a connection each is
// enough to bar its address, and an oversized line is refused without being read whole.
TEST_F(ServiceTest, LinesThatAreNoRequestBarTheirAddress) {
    start();
    const struct {
        const char* name;
        std::string line;
        const char* bye;
    } cases[] = {
        {"not JSON", "GET / HTTP/1.1\r\n", "protocol"},
        {"empty", "\n", "protocol"},
        {"not an object", "[1,2,3]\n", "protocol"},
        {"nested too deep", std::string(100, '[') + "\n", "protocol"},
        {"too long", std::string(server::limits::kLoginLine + 1, 'x') + "\n", "size"},
        {"too long, unfinished", std::string(200 * 1024, 'x'), "size"},
    };
    int address = 0;
    for (const auto& c : cases) {
        const std::string from = "127.0.5." + std::to_string(++address);
        for (int i = 0; i < server::limits::kStrikes; ++i) {
            auto client = connect(from.c_str());
            ASSERT_TRUE(client->event("welcome")) << c.name << " " << i;
            json bye;
            client->sendRaw(c.line);
            EXPECT_TRUE(client->closedByPeer(3s, &bye)) << c.name << " " << i;
            // The last one bars the address.
            const bool last = i + 1 == server::limits::kStrikes;
            EXPECT_EQ(bye.value("reason", ""), last ? "limit" : c.bye) << c.name << " " << i;
        }
        EXPECT_EQ(logged(from + ": too many failed or malformed requests: its address is barred for 10 s"), 1u)
            << c.name;
    }
    EXPECT_LT(service_->stats().peakBuffered, 2 * server::limits::kLoginLine);
    // Another address signs in as ever.
    EXPECT_TRUE(connect("127.0.5.100")->signIn("Honest").value("ok", false));
}

TEST_F(ServiceTest, TheConnectionsOfABarredAddressPastItsSlotsWaitTheirTurnInsteadOfBeingRefused) {
    options_.guestsPerAddress = 3;
    start();
    const char* school = "127.0.4.9";
    RawClient striker;
    ASSERT_TRUE(striker.connect(port_, school));
    striker.sendRaw(badLogins(striker, server::limits::kStrikes));
    ASSERT_TRUE(eventually([&] { return logged("its address is barred for 10 s") == 1; }));
    // Three connections may be signing in at once; the others wait for a slot, none is refused.
    std::vector<std::unique_ptr<RawClient>> pupils;
    for (int i = 0; i < 8; ++i) pupils.push_back(connect(school));
    int in = 0;
    for (int i = 0; i < 8; ++i) in += pupils[i]->signIn("Pupil " + std::to_string(i)).value("ok", false);
    EXPECT_EQ(in, 8);
    EXPECT_EQ(logged("refused a connection"), 0u);
}

TEST_F(ServiceTest, TheLineOfBarredConnectionsIsSharedSoThatTwoAttackersCannotFillIt) {
    options_.maxConnections = 32;  // eight connections signing in, and eight waiting in line
    options_.guestShare = 0.25;
    options_.failures.turns = 0.5;  // a barred address starts one at once, then one every 2 s
    options_.failures.turnBurst = 1;
    start();
    const auto key = player("Pupil")->key();
    const char* attackers[] = {"127.0.4.21", "127.0.4.22"};
    const char* school = "127.0.4.23";
    for (const char* from : {attackers[0], attackers[1], school}) {
        RawClient striker;
        ASSERT_TRUE(striker.connect(port_, from));
        striker.sendRaw(badLogins(striker, server::limits::kStrikes));
        EXPECT_TRUE(striker.closedByPeer(3s));
    }
    ASSERT_TRUE(eventually([&] { return logged("its address is barred for 10 s") == 3; }));
    // Two attackers fill the line: each starts one, and the line holds four of each.
    std::vector<std::unique_ptr<RawClient>> held;
    for (const char* from : attackers) {
        for (int i = 0; i < 5; ++i) held.push_back(connect(from));
    }
    json bye;
    EXPECT_TRUE(connect(attackers[1])->closedByPeer(2s, &bye));
    EXPECT_EQ(bye.value("error", ""), "the game network is busy; try again in a moment");
    // The school's own attacker starts in its turn; behind it, a known player waits in line, an
    // attacker's newest giving way, and signs in in its turn.
    auto schoolAttacker = connect(school);
    ASSERT_TRUE(schoolAttacker->event("welcome"));
    auto pupil = connect(school);
    EXPECT_TRUE(eventually([&] { return logged("closed to make room in the line") == 1; }));
    const json in = pupil->signIn("Pupil", key);
    EXPECT_TRUE(in.value("ok", false)) << in;
}

TEST(AddressBars, CountFailuresAcrossConnectionsAndBoundWhatABarredSourceCosts) {
    using namespace std::chrono;
    const server::FailureRates rates{0.25, 15, 20, 20, 20, 20};
    server::AddressBars bars(rates, 10s, 60s, 600s, 2);
    const server::Clock::time_point t0{};
    // 15 failures at once are counted, the 16th bars; each failure while barred is a repeat.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(fail(bars, "a", t0).bar, Ms(0)) << i;
    EXPECT_TRUE(bars.takeTurn("a", t0));  // not barred: any number
    const struct {
        seconds at;
        Ms bar;
        bool fresh;
    } steps[] = {{0s, 10s, true}, {1s, 20s, false}, {2s, 40s, false}, {3s, 60s, false}};
    for (const auto& step : steps) {
        const auto failed = fail(bars, "a", t0 + step.at);
        EXPECT_EQ(failed.bar, step.bar) << step.at.count();
        EXPECT_EQ(failed.fresh, step.fresh) << step.at.count();
    }
    EXPECT_EQ(bars.left("a", t0 + 13s), 50s);
    // Its connections' starts and signature checks come from its buckets while it is barred.
    int checks = 0, turns = 0;
    for (int i = 0; i < 100; ++i) {
        checks += bars.takeCheck("a", t0 + 4s);
        turns += bars.takeTurn("a", t0 + 4s);
    }
    EXPECT_EQ(checks, 20);
    EXPECT_EQ(turns, 20);
    EXPECT_TRUE(bars.takeCheck("a", t0 + 4s + 50ms));
    // Failures while barred are said once per interval, summed.
    std::vector<std::size_t> said;
    const auto say = [&](const server::AddressBars::Unsaid& u) { said.push_back(u.failures); };
    bars.sayFailures(t0 + 59s, Ms(60'000), say);
    bars.sayFailures(t0 + 60s, Ms(60'000), say);
    bars.sayFailures(t0 + 61s, Ms(60'000), say);
    EXPECT_EQ(said, std::vector<std::size_t>{3});
    // A minute without failures gives the allowance back; the next bar is a repeat still.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(fail(bars, "a", t0 + 64s).bar, Ms(0)) << i;
    EXPECT_EQ(fail(bars, "a", t0 + 64s).bar, 60s);
    bars.prune(t0 + 1000s);
    EXPECT_EQ(bars.size(), 0u);
    // A connection's own last strike bars its source at once. When no more sources can be
    // counted, a new source's failure closes its connection but is not kept.
    server::AddressBars few(rates, 10s, 60s, 600s, 1);
    EXPECT_TRUE(fail(few, "b", t0, true).fresh);
    EXPECT_EQ(fail(few, "c", t0).bar, 10s);
    EXPECT_EQ(few.left("c", t0), Ms(0));
    EXPECT_EQ(few.size(), 1u);
}

TEST(AddressBars, CountTheSlash64sOfOneSlash48TogetherWithRoomForAFewAndLeaveIPv4Alone) {
    using namespace std::chrono;
    const server::FailureRates rates{0.25, 15, 20, 20, 20, 20, 1, 60};
    server::AddressBars bars(rates, 10s, 60s, 600s, 1000);
    const server::Clock::time_point t0{};
    const std::string office = "2001:db8:1::/48";
    const struct {
        const char* source;
        const char* subscriber;
        int failures;
        Ms bar;  // of its last failure
        bool network;
    } steps[] = {
        // One failing /64 of an office is barred alone, however long it goes on failing ...
        {"2001:db8:1:1::/64", "2001:db8:1::/48", 16, 10s, false},
        {"2001:db8:1:1::/64", "2001:db8:1::/48", 30, 60s, false},
        // ... and another may fail as much as its own allowance: the office is not barred.
        {"2001:db8:1:2::/64", "2001:db8:1::/48", 15, 0s, false},
        // A fresh /64 for each connection runs out the /48's allowance (60), which bars them all.
        {"2001:db8:1:3::/64", "2001:db8:1::/48", 15, 0s, false},
        {"2001:db8:1:4::/64", "2001:db8:1::/48", 14, 0s, false},
        {"2001:db8:1:5::/64", "2001:db8:1::/48", 1, 10s, true},
        {"2001:db8:1:6::/64", "2001:db8:1::/48", 1, 20s, true},
        // Another /48 is counted apart.
        {"2001:db8:2:1::/64", "2001:db8:2::/48", 15, 0s, false},
        // IPv4 addresses of one /24 are not counted together.
        {"192.0.2.1", "", 15, 0s, false},
        {"192.0.2.2", "", 15, 0s, false},
        {"192.0.2.3", "", 15, 0s, false},
        {"192.0.2.4", "", 15, 0s, false},
        {"192.0.2.5", "", 15, 0s, false},
    };
    for (const auto& step : steps) {
        server::AddressBars::Failed last;
        for (int i = 0; i < step.failures; ++i) last = fail(bars, step.source, t0, false, step.subscriber);
        EXPECT_EQ(last.bar, step.bar) << step.source;
        EXPECT_EQ(last.network, step.network) << step.source;
    }
    // The barred /48 holds each of its /64s, and its own buckets ration them all.
    const std::string fresh = "2001:db8:1:99::/64", n = "n", other = "2001:db8:2:9::/64", otherNet = "2001:db8:2::/48";
    EXPECT_EQ(bars.barredAs({fresh, n, office}, t0), office);
    EXPECT_EQ(bars.barredAs({other, n, otherNet}, t0), "");
    EXPECT_EQ(bars.barredAs({"2001:db8:2:1::/64", n, otherNet}, t0), "");
    int turns = 0;
    for (int i = 0; i < 100; ++i) turns += bars.takeTurn(office, t0);
    EXPECT_EQ(turns, 20);
    // A fresh /64 failing under the bar is kept as nothing of its own.
    const std::size_t kept = bars.size();
    for (int i = 0; i < 10; ++i) fail(bars, "2001:db8:1:" + std::to_string(100 + i) + "::/64", t0, false, office);
    EXPECT_EQ(bars.size(), kept);
    EXPECT_EQ(bars.left(office, t0), 60s);
    // Its repeats are said as the network's.
    std::vector<std::string> said;
    bars.sayFailures(t0 + 60s, Ms(60'000), [&](const server::AddressBars::Unsaid& u) {
        if (u.subscriber) said.push_back(u.source + " " + std::to_string(u.failures));
    });
    EXPECT_EQ(said, std::vector<std::string>{office + " 11"});
}

TEST_F(ServiceTest, ClientsTakingAFreshSlash64ForEachConnectionBarTheirSlash48AndItsKnownKeysStillSignIn) {
    // 127.0.5.N stands for 2001:db8:1:N::1 and 127.0.6.N for 2001:db8:2:N::1.
    options_.clientAddress = [](const asio::ip::address& a) {
        const auto b = a.to_v4().to_bytes();
        if (b[0] != 127 || b[1] != 0 || (b[2] != 5 && b[2] != 6)) return a;
        asio::ip::address_v6::bytes_type v6{0x20, 0x01, 0x0d, 0xb8, 0, static_cast<unsigned char>(b[2] - 4), 0, b[3]};
        v6[15] = 1;
        return asio::ip::address(asio::ip::address_v6(v6));
    };
    start();
    const auto key = *net::generateKeyPair();
    ASSERT_TRUE(connect("127.0.5.200")->signIn("Known", key).value("ok", false));
    for (int n = 1; n <= 4; ++n) {
        auto c = connect(("127.0.5." + std::to_string(n)).c_str());
        c->sendRaw(badLogins(*c, server::limits::kStrikes - 1));
        for (int i = 0; i < server::limits::kStrikes - 1; ++i) ASSERT_TRUE(c->event("reply")) << n << " " << i;
    }
    auto fifth = connect("127.0.5.5");
    EXPECT_EQ(fifth->ask(json::parse(badLogins(*fifth, 1))).value("reason", ""), "bad-signature");
    EXPECT_TRUE(fifth->closedByPeer(3s));
    EXPECT_TRUE(eventually([&] {
        return logged("(not signed in) 2001:db8:1:5::1: too many failed or malformed requests: its network "
                      "2001:db8:1::/48 is barred for 10 s") == 1;
    }));
    // Any /64 of it is held by the bar; a known key still signs in from one.
    auto sixth = connect("127.0.5.6");
    EXPECT_EQ(sixth->ask(json::parse(badLogins(*sixth, 1))).value("reason", ""), "bad-signature");
    EXPECT_TRUE(sixth->closedByPeer(3s));
    EXPECT_TRUE(eventually([&] { return logged("it is barred for 20 s") == 1; }));
    EXPECT_TRUE(connect("127.0.5.201")->signIn("Known", key).value("ok", false));
    // Another /48 is not barred: one failure leaves its connection open.
    auto other = connect("127.0.6.1");
    EXPECT_EQ(other->ask(json::parse(badLogins(*other, 1))).value("reason", ""), "bad-signature");
    EXPECT_TRUE(other->signIn("Other").value("ok", false));
    // A /64 barred for its own failures is named whole, as the ban it asks for.
    RawClient striker;
    ASSERT_TRUE(striker.connect(port_, "127.0.6.7"));
    striker.sendRaw(badLogins(striker, server::limits::kStrikes));
    EXPECT_TRUE(eventually([&] {
        return logged("(not signed in) 2001:db8:2:7::1: too many failed or malformed requests: its network "
                      "2001:db8:2:7::/64 is barred for 10 s") == 1;
    }));
}
