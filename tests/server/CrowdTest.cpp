// Many players behind one address or one network, at the shipped limits: a class registering
// together, an office sending its photos, a crowd connecting at once over TLS, and one
// client's strikes costing its own key rather than every player behind its address.

#include <queue>

#include "ServiceFixture.h"
#include "TestPng.h"
#include "server/Cooldowns.h"
#include "server/Source.h"

using namespace servertest;

namespace {

using BucketClock = server::TokenBucket::Clock;

// One new player: when it first tries to register (seconds), and from where.
struct Newcomer {
    double at;
    std::string source, network;
};

// How many of `crowd` are registered by `deadline` (seconds) under `rates`, each trying again
// 30 s after a refusal, as the game does.
std::size_t registeredBy(const server::BucketRates& rates, const std::vector<Newcomer>& crowd, double deadline) {
    const BucketClock::time_point start{};
    const auto at = [&](double s) {
        return start + std::chrono::duration_cast<BucketClock::duration>(std::chrono::duration<double>(s));
    };
    server::SourceBuckets buckets(rates, server::limits::kRegistrationSources, start);
    using Try = std::pair<double, std::size_t>;
    std::priority_queue<Try, std::vector<Try>, std::greater<>> tries;
    for (std::size_t i = 0; i < crowd.size(); ++i) tries.emplace(crowd[i].at, i);
    std::size_t registered = 0;
    while (!tries.empty() && tries.top().first <= deadline) {
        const auto [time, i] = tries.top();
        tries.pop();
        const Newcomer& n = crowd[i];
        if (buckets.check(n.source, at(time), n.network).empty()) {
            buckets.take(n.source, at(time), n.network);
            ++registered;
        } else {
            tries.emplace(time + 30, i);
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
    };
    const Case cases[] = {
        {"a class of 40 behind one address, starting within a minute", arriving(40, 1.5, 1), 60, 40, 40},
        {"a class of 40 behind one address, starting within 5 minutes", arriving(40, 7.5, 1), 420, 40, 40},
        {"300 newcomers of one carrier /24 over 10 minutes", arriving(300, 2, 254), 900, 300, 300},
        {"one address registering flat out for an hour", arriving(3600, 1, 1), 3600, addressHour - 1, addressHour},
        {"one /24 registering flat out for an hour", arriving(1800, 2, 254), 3600, networkHour - 1, networkHour},
    };
    for (const auto& c : cases) {
        const std::size_t n = registeredBy(rates, c.crowd, c.deadline);
        EXPECT_GE(n, c.least) << c.name;
        EXPECT_LE(n, c.most) << c.name;
    }
    // The bounds the README gives.
    EXPECT_EQ(addressHour, 80u);
    EXPECT_EQ(networkHour, 870u);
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
