// Many players behind one address or one network, at the shipped limits: a class registering
// together, an office sending its photos, a crowd connecting at once over TLS, newcomers of
// many networks beside whole networks registering as fast as they can, and one client's
// strikes costing its own key rather than every player behind its address.

#include <algorithm>
#include <queue>

#include "ServiceFixture.h"
#include "TestPng.h"
#include "server/Cooldowns.h"
#include "server/RecentCounts.h"
#include "server/Source.h"

using namespace servertest;

namespace {

using BucketClock = server::TokenBucket::Clock;

// One new player: when it first tries to register (seconds), and from where.
struct Newcomer {
    double at;
    std::string source, network;
};

// How often a flooding network tries to register, each time from the next of its addresses.
constexpr double kFloodEvery = 0.25;

// When each of `crowd` registered (seconds), or -1 when it had not by `deadline`, under
// `rates`: each tries again 30 s after a refusal, as the game does, while each network of
// `floods` tries from the start as fast as it can, from its 254 addresses in turn.
std::vector<double> registrationTimes(const server::BucketRates& rates, const std::vector<Newcomer>& crowd,
                                      double deadline, const std::vector<std::string>& floods = {}) {
    const BucketClock::time_point start{};
    const auto at = [&](double s) {
        return start + std::chrono::duration_cast<BucketClock::duration>(std::chrono::duration<double>(s));
    };
    server::SourceBuckets buckets(rates, server::limits::kRegistrationSources, start);
    // When, and who: the floods, then the newcomers, so that a flood trying at the same time
    // as a newcomer goes first.
    using Try = std::pair<double, std::size_t>;
    std::priority_queue<Try, std::vector<Try>, std::greater<>> tries;
    for (std::size_t f = 0; f < floods.size(); ++f) tries.emplace(0.0, f);
    for (std::size_t i = 0; i < crowd.size(); ++i) tries.emplace(crowd[i].at, floods.size() + i);
    std::vector<double> registered(crowd.size(), -1);
    std::vector<std::size_t> flooded(floods.size());
    while (!tries.empty() && tries.top().first <= deadline) {
        const auto [time, who] = tries.top();
        tries.pop();
        const bool flood = who < floods.size();
        const std::size_t i = who - floods.size();
        const std::string& network = flood ? floods[who] : crowd[i].network;
        const std::string source = flood ? network + "#" + std::to_string(flooded[who]++ % 254) : crowd[i].source;
        const bool in = buckets.check(source, at(time), network).empty();
        if (in) buckets.take(source, at(time), network);
        if (flood) {
            tries.emplace(time + kFloodEvery, who);
        } else if (in) {
            registered[i] = time;
        } else {
            tries.emplace(time + 30, who);
        }
    }
    return registered;
}

// `count` newcomers, the i-th arriving at i * `every` seconds, from `sources` addresses of one
// /24 in turn.
std::vector<Newcomer> arriving(std::size_t count, double every, std::size_t sources) {
    std::vector<Newcomer> crowd;
    for (std::size_t i = 0; i < count; ++i) {
        crowd.push_back({double(i) * every, "198.51.100." + std::to_string(1 + i % sources), "198.51.100.0/24"});
    }
    return crowd;
}

// `count` newcomers from `networks` networks in turn, each from an address of its own, the
// i-th arriving at `from` + i * `every` seconds.
std::vector<Newcomer> fromNetworks(std::size_t count, std::size_t networks, double from, double every) {
    std::vector<Newcomer> crowd;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string network = "10." + std::to_string(i % networks) + ".0.";
        crowd.push_back({from + double(i) * every, network + std::to_string(1 + i / networks), network + "0/24"});
    }
    return crowd;
}

// `count` /24s registering as fast as they can.
std::vector<std::string> floods(std::size_t count) {
    std::vector<std::string> networks;
    for (std::size_t i = 0; i < count; ++i) networks.push_back("203.0." + std::to_string(i) + ".0/24");
    return networks;
}

}  // namespace

TEST(Registrations, AClassAndACarrierNetworkRegisterInTimeWhileAFloodGetsNoMoreThanItsHourlyBound) {
    const server::BucketRates rates = server::Options{}.registrations;
    const auto hour = [](double perSecond, double burst) { return std::size_t(burst + perSecond * 3600); };
    const std::size_t addressHour = hour(rates.perSource, rates.sourceBurst);
    const std::size_t networkHour = hour(rates.perNetwork, rates.networkBurst);
    struct Case {
        const char* name;
        std::vector<Newcomer> crowd;
        double deadline;
        std::size_t least, most;
        std::size_t flooding = 0;  // /24s registering as fast as they can from 0 on
    };
    const auto after = [](std::vector<Newcomer> crowd, double delay) {
        for (auto& n : crowd) n.at += delay;
        return crowd;
    };
    const Case cases[] = {
        {"a class of 40 behind one address, starting within a minute", arriving(40, 1.5, 1), 60, 40, 40},
        {"a class of 40 behind one address, starting within 5 minutes", arriving(40, 7.5, 1), 420, 40, 40},
        {"300 newcomers of one carrier /24 over 10 minutes", arriving(300, 2, 254), 900, 300, 300},
        {"one address registering flat out for an hour", arriving(3600, 1, 1), 3600, addressHour - 1, addressHour},
        {"one /24 registering flat out for an hour", arriving(1800, 2, 254), 3600, networkHour - 1, networkHour},
        // Against /24s flooding for an hour before, the reserve's shares go first to
        // networks that took less.
        {"a class of 40 within a minute, three /24s flooding", after(arriving(40, 1.5, 1), 3600), 3660, 40, 40, 3},
        {"a carrier /24's 300 over 10 minutes, three /24s flooding", after(arriving(300, 2, 254), 3600), 4500, 300,
         300, 3},
        {"a carrier /24's 300 over 10 minutes, ten /24s flooding", after(arriving(300, 2, 254), 3600), 4500, 150, 170,
         10},
    };
    for (const auto& c : cases) {
        const auto times = registrationTimes(rates, c.crowd, c.deadline, floods(c.flooding));
        const auto n = std::size_t(std::count_if(times.begin(), times.end(), [](double t) { return t >= 0; }));
        EXPECT_GE(n, c.least) << c.name;
        EXPECT_LE(n, c.most) << c.name;
    }
    // The bounds the hosting guide (docs/hosting.md) gives.
    EXPECT_EQ(addressHour, 80u);
    EXPECT_EQ(networkHour, 870u);
}

// 100 newcomers from 20 networks arriving over 5 minutes while whole /24s register as fast as
// they can, from the moment the newcomers come or for an hour before: how many are in within a
// minute of arriving. Without the reserve, three /24s take every registration.
TEST(Registrations, NetworksRegisteringFlatOutLeaveNewcomersOfOtherNetworksTheirShare) {
    const server::BucketRates shipped = server::Options{}.registrations;
    server::BucketRates unshared = shipped;
    unshared.networkReserve = 0;
    struct Case {
        std::size_t flooding;
        double from;  // when the newcomers come, the floods having begun at 0
        const server::BucketRates& rates;
        std::size_t least, most;
    };
    const Case cases[] = {
        {3, 0, shipped, 90, 100},       {3, 3600, shipped, 90, 100},  {10, 0, shipped, 90, 100},
        {10, 3600, shipped, 90, 100},   {70, 0, shipped, 90, 100},    {100, 0, shipped, 55, 65},
        {3, 0, unshared, 0, 10},        {3, 3600, unshared, 0, 0},
    };
    for (const auto& c : cases) {
        const auto crowd = fromNetworks(100, 20, c.from, 3);
        const auto times = registrationTimes(c.rates, crowd, c.from + 360, floods(c.flooding));
        std::size_t inAMinute = 0;
        for (std::size_t i = 0; i < crowd.size(); ++i) inAMinute += times[i] >= 0 && times[i] <= crowd[i].at + 60;
        const std::string name = std::to_string(c.flooding) + " /24s flooding from " + std::to_string(int(c.from)) +
                                 " s before, reserve " + std::to_string(int(c.rates.networkReserve));
        EXPECT_GE(inAMinute, c.least) << name;
        EXPECT_LE(inAMinute, c.most) << name;
    }
}

TEST_F(ServiceTest, AClassBehindOneAddressRegistersTogetherAndAllItsPhotosAreTaken) {
    options_.registrations = server::Options{}.registrations;
    options_.photos = server::Options{}.photos;
    start();
    std::vector<std::unique_ptr<RawClient>> pupils;
    int in = 0, photos = 0;
    for (int i = 0; i < 40; ++i) {
        auto c = connect();
        in += c->signIn("Pupil " + std::to_string(i), std::nullopt, makePng(20 + i, 20)).value("ok", false);
        photos += c->photoReply.is_object() && c->photoReply.value("ok", false);
        pupils.push_back(std::move(c));
    }
    EXPECT_EQ(in, 40);
    EXPECT_EQ(photos, 40);
    EXPECT_TRUE(play(*pupils[0], *pupils[1]));
}

TEST_F(ServiceTest, ACrowdConnectingAtOnceOverTlsGetsInAndThosePastTheBoundHearWhy) {
    const std::string cert = useTls();
    options_.roomAfter = std::chrono::hours(1);  // however long the crowd's handshakes take
    start();
    std::vector<std::unique_ptr<RawClient>> crowd;
    int connected = 0;
    for (std::size_t i = 0; i < server::limits::kGuestsPerAddress; ++i) {
        crowd.push_back(std::make_unique<RawClient>());
        connected += crowd.back()->connectTls(port_, cert);
    }
    EXPECT_GE(connected, 40);
    EXPECT_EQ(connected, int(server::limits::kGuestsPerAddress));
    // Past the bound of connections signing in from one address, the refusal is said over TLS.
    RawClient late;
    ASSERT_TRUE(late.connectTls(port_, cert));
    json bye;
    EXPECT_TRUE(late.closedByPeer(3s, &bye));
    EXPECT_EQ(bye["reason"], "limit");
    EXPECT_EQ(bye["error"], "too many connections signing in from this address");
    int in = 0;
    for (std::size_t i = 0; i < crowd.size(); ++i) in += crowd[i]->signIn("Player " + std::to_string(i)).value("ok", false);
    EXPECT_EQ(in, connected);
}

TEST_F(ServiceTest, ASignedInClientsStrikesBarItsKeyWhileHonestKeysBehindItsAddressSignIn) {
    start();
    std::vector<net::KeyPair> honest;
    for (int i = 0; i < 10; ++i) {
        honest.push_back(*net::generateKeyPair());
        EXPECT_TRUE(connect()->signIn("Honest " + std::to_string(i), honest.back()).value("ok", false));
    }
    const auto strikerKey = *net::generateKeyPair();
    std::string strikes;
    for (int i = 0; i < server::limits::kStrikes; ++i) strikes += R"({"op":"nope"})" "\n";
    auto striker = connect();
    ASSERT_TRUE(striker->signIn("Striker", strikerKey).value("ok", false));
    striker->sendRaw(strikes);
    EXPECT_TRUE(striker->closedByPeer());
    // The striker's key is refused, with why; every honest key behind its address signs in.
    const json barred = connect()->signIn("Striker", strikerKey);
    EXPECT_EQ(barred["reason"], "limit");
    EXPECT_NE(barred.value("error", "").find("too many refused requests"), std::string::npos) << barred;
    int in = 0;
    for (std::size_t i = 0; i < honest.size(); ++i) {
        in += connect()->signIn("Honest " + std::to_string(i), honest[i]).value("ok", false);
    }
    EXPECT_EQ(in, 10);
    EXPECT_EQ(logged("too many failed or malformed requests"), 1u);
}

TEST(StrikeOuts, EachRepeatDoublesTheBarUpToItsCeilingAndIsForgottenAfterTheMemory) {
    using namespace std::chrono;
    server::GrowingWaits bars(Ms(10'000), Ms(60'000), Ms(600'000));
    const BucketClock::time_point t0{};
    struct Step {
        seconds at;
        Ms bar;
    };
    const Step steps[] = {{0s, 10s}, {10s, 20s}, {30s, 40s}, {70s, 60s}, {130s, 60s}, {1000s, 10s}};
    for (const auto& step : steps) {
        EXPECT_EQ(bars.repeat("k", t0 + step.at), step.bar) << step.at.count();
        EXPECT_EQ(bars.left("k", t0 + step.at + 1s), step.bar - 1s) << step.at.count();
        EXPECT_EQ(bars.left("other", t0 + step.at), Ms(0));
    }
    bars.prune(t0 + 2000s);
    EXPECT_EQ(bars.size(), 0u);
}

TEST(RecentCounts, HalveEachHalfLifeAndKeepNoMoreKeysThanTheirCap) {
    using namespace std::chrono;
    server::RecentCounts counts(3600, 3);
    const BucketClock::time_point t0{};
    for (int i = 0; i < 16; ++i) counts.add("big", t0);
    counts.add("small", t0 + 1h);
    counts.add("gone", t0 + 1h, -1);  // nothing to take back: not counted
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_DOUBLE_EQ(counts.count("big", t0 + 1h), 8);
    EXPECT_DOUBLE_EQ(counts.count("big", t0 + 2h), 4);
    EXPECT_DOUBLE_EQ(counts.largest(t0 + 2h), 4);
    counts.add("big", t0 + 2h, -1);
    EXPECT_DOUBLE_EQ(counts.count("big", t0 + 2h), 3);
    // Full: the smallest count makes room for a new key.
    counts.add("mid", t0 + 2h, 0.75);
    counts.add("new", t0 + 2h);
    counts.add("new", t0 + 2h);
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts.count("small", t0 + 2h), 0);
    EXPECT_DOUBLE_EQ(counts.count("mid", t0 + 2h), 0.75);
    // Below a quarter, forgotten.
    counts.prune(t0 + 4h);
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.count("mid", t0 + 4h), 0);
    EXPECT_DOUBLE_EQ(counts.count("new", t0 + 4h), 0.5);
}
