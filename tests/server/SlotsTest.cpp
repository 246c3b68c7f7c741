// Who gets a connection slot when many want one: sources counted by IPv4 address or IPv6
// /64, connections signing in held to a share shared between networks (the busiest makes room
// first, and a connection just started keeps its slot for a round trip), networks whose
// connections hold slots in silence barred, and a share kept for players who have finished a
// match against another network, for whom brand-new keys not in a match make room.

#include <thread>

#include "ServiceFixture.h"
#include "server/Source.h"

using namespace servertest;

TEST(SourceKey, CountsIPv4ByAddressAndIPv6ByItsSlash64WithinTheirWiderNetworks) {
    struct Case {
        const char* address;
        const char* source;
        const char* network;
        const char* subscriber;  // whose sources' failures count together
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7", "192.0.2.0/24", ""},
        {"::ffff:192.0.2.7", "192.0.2.7", "192.0.2.0/24", ""},
        {"192.0.3.7", "192.0.3.7", "192.0.3.0/24", ""},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64", "2001:db8:1::/48", "2001:db8:1::/48"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64", "2001:db8:1::/48", "2001:db8:1::/48"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64", "2001:db8:1::/48", "2001:db8:1::/48"},
        {"2001:db8:2:3::1", "2001:db8:2:3::/64", "2001:db8:2::/48", "2001:db8:2::/48"},
        {"::1", "::/64", "::/48", "::/48"},
    };
    for (const auto& c : cases) {
        const auto address = asio::ip::make_address(c.address);
        EXPECT_EQ(server::sourceKey(address), c.source) << c.address;
        EXPECT_EQ(server::networkKey(address), c.network) << c.address;
        EXPECT_EQ(server::subscriberKey(address), c.subscriber) << c.address;
    }
}

TEST_F(ServiceTest, ConnectionsSigningInMakeRoomForEachOtherBusiestSourceFirst) {
    options_.maxConnections = 16;
    options_.guestShare = 0.25;  // four connections signing in at once
    options_.guestsPerAddress = 3;
    options_.roomAfter = 300ms;
    start();
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(connect("127.0.0.5"));
    silent.push_back(connect("127.0.0.6"));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    json bye;
    EXPECT_TRUE(connect("127.0.0.5")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "too many connections signing in from this address");
    // Full, and all just started: they keep their slots for a round trip.
    EXPECT_TRUE(connect("127.0.0.2")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is busy; try again in a moment");
    // Past it, a client from a quiet source of the same network gets in, and the oldest of a
    // busier source goes.
    std::this_thread::sleep_for(400ms);
    auto honest = connect("127.0.0.2");
    EXPECT_TRUE(silent[0]->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "limit");
    EXPECT_TRUE(honest->signIn("Honest").value("ok", false));
    // One more from a source that already has as many as any other is refused.
    auto second = connect("127.0.0.6");
    ASSERT_TRUE(second->event("welcome"));
    EXPECT_TRUE(connect("127.0.0.6")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is busy; try again in a moment");
    EXPECT_TRUE(play(*honest, *player("Other")));
}

TEST_F(ServiceTest, AnAddressFullOfSilentConnectionsMakesRoomOldestFirstForAKnownKey) {
    options_.guestsPerAddress = 3;
    options_.roomAfter = 300ms;
    start();
    const auto key = *net::generateKeyPair();
    ASSERT_TRUE(connect("127.0.0.7")->signIn("Known", key).value("ok", false));
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(connect("127.0.0.7"));
        ASSERT_TRUE(silent.back()->event("welcome"));
    }
    // Just started, they are still signing in: the next one is refused.
    json bye;
    EXPECT_TRUE(connect("127.0.0.7")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "too many connections signing in from this address");
    // Past the time a sign-in takes, the oldest gives way, and only it.
    std::this_thread::sleep_for(400ms);
    auto known = connect("127.0.0.7");
    EXPECT_TRUE(silent[0]->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "limit");
    EXPECT_TRUE(known->signIn("Known", key).value("ok", false));
    EXPECT_FALSE(silent[1]->closedByPeer(100ms));
    EXPECT_FALSE(silent[2]->closedByPeer(100ms));
    EXPECT_EQ(logged("closed to make room for another connection of its address"), 1u);
}

TEST_F(ServiceTest, PlayersWhoFinishedAMatchAgainstAnotherNetworkKeepTheirShareAndNoMatchIsBroken) {
    options_.finishedMatch = 0ms;
    start();
    // Five players finish matches against players of other networks; two keys of one network
    // (two addresses of one /24) farm a match between them.
    const char* homes[] = {"127.0.1.1", "127.0.2.1", "127.0.1.2", "127.0.2.2", "127.0.1.3"};
    std::vector<net::KeyPair> veterans;
    net::KeyPair farmed;
    {
        std::vector<std::unique_ptr<RawClient>> v;
        for (int i = 0; i < 5; ++i) v.push_back(player("Vet" + std::to_string(i), "", homes[i]));
        ASSERT_TRUE(play(*v[0], *v[1]) && play(*v[2], *v[3]) && play(*v[4], *v[0]));
        for (auto& c : v) veterans.push_back(c->key());
        auto f0 = player("Farm0", "", "127.0.3.1"), f1 = player("Farm1", "", "127.0.3.2");
        ASSERT_TRUE(play(*f0, *f1));
        farmed = f0->key();
    }
    options_.maxConnections = 8;  // two signing in, six players of whom four new
    options_.guestShare = 0.25;
    options_.veteranShare = 0.25;
    start();
    // Two newcomers play; with two more the newcomers' share is full, and a farmed key is
    // refused although the kept share is empty.
    auto ana = player("Ana"), bo = player("Bo");
    const std::string match = pair(*ana, *bo);
    auto cy = player("Cy"), di = player("Di");
    const json farm = connect("127.0.3.1")->signIn("Farm0", farmed);
    EXPECT_EQ(farm["reason"], "limit") << farm;
    // Returning players take the kept share, then the places of newcomers not in a match, the
    // newest first; once only players in a match are left, a returning player is refused.
    std::vector<std::unique_ptr<RawClient>> back;
    for (int i = 0; i < 5; ++i) {
        back.push_back(connect(homes[i]));
        const json reply = back.back()->signIn("Vet" + std::to_string(i), veterans[i]);
        EXPECT_EQ(reply.value("ok", false), i < 4) << i << ": " << reply;
    }
    json bye;
    EXPECT_TRUE(di->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is full; players who have finished a match go first");
    EXPECT_TRUE(cy->closedByPeer(2s));
    for (auto [from, to] : {std::pair{&ana, &bo}, std::pair{&bo, &ana}}) {
        const json move{{"op", "send"}, {"match", match}, {"data", net::toBase64("move")}};
        EXPECT_TRUE((*from)->ask(move).value("ok", false));
        EXPECT_TRUE((*to)->event("data"));
    }
    EXPECT_TRUE(play(*back[0], *back[2]));
}

TEST_F(ServiceTest, SlotsAreSharedByNetworkAndThoseHeldInSilenceBarTheirNetwork) {
    options_.maxConnections = 16;
    options_.guestShare = 0.25;  // four connections signing in at once
    options_.roomAfter = 300ms;
    options_.failures.networkFailureBurst = 3;  // the fourth failure of a network bars it
    options_.failures.networkFailures = 0.01;
    start();
    // One network holds every slot from four addresses.
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 1; i <= 4; ++i) silent.push_back(connect(("127.0.20." + std::to_string(i)).c_str()));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    // A fresh address of it takes no slot from its own addresses' connections while they are
    // new, nor does another network's newcomer.
    json bye;
    EXPECT_TRUE(connect("127.0.20.9")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is busy; try again in a moment");
    EXPECT_TRUE(connect("127.0.30.1")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is busy; try again in a moment");
    // Past a round trip, each newcomer of another network takes the oldest slot of a network
    // holding more than its own, and keeps it while it signs in.
    std::this_thread::sleep_for(400ms);
    std::vector<std::unique_ptr<RawClient>> newcomers;
    std::vector<json> logins;
    const auto key = *net::generateKeyPair();
    for (int i = 0; i < 4; ++i) {
        newcomers.push_back(connect(("127.0.3" + std::to_string(i) + ".1").c_str()));
        logins.push_back(newcomers.back()->login(i == 0 ? key : *net::generateKeyPair(), "Newcomer" + std::to_string(i)));
        EXPECT_TRUE(silent[std::size_t(i)]->closedByPeer(2s, &bye)) << i;
        EXPECT_EQ(bye.value("reason", ""), "limit");
    }
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(newcomers[std::size_t(i)]->ask(logins[std::size_t(i)]).value("ok", false)) << i;
    // The fourth slot closed for room barred the network: a /24 whose connections hold slots in
    // silence is barred as one, and its known keys still sign in.
    EXPECT_TRUE(eventually([&] {
        return logged("(not signed in) 127.0.20.4: too many failed or malformed requests: its network "
                      "127.0.20.0/24 is barred for 10 s") == 1;
    }));
    newcomers[0].reset();
    const json again = connect("127.0.20.77")->signIn("Newcomer0", key);
    EXPECT_TRUE(again.value("ok", false)) << again;
}

TEST_F(ServiceTest, ConnectionsThatTimeOutHoldingASlotCountAsFailuresOfTheirNetwork) {
    options_.maxConnections = 16;
    options_.guestShare = 0.25;  // four connections signing in at once
    options_.handshake = 1s;
    options_.roomAfter = 100ms;
    options_.failures.networkFailureBurst = 3;  // the fourth failure of a network bars it
    options_.failures.networkFailures = 0.01;
    start();
    // One connection of a network times out: for a while after, its connections close none of
    // another network's to make room.
    EXPECT_TRUE(connect("127.0.22.1")->closedByPeer(3s));
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 1; i <= 4; ++i) silent.push_back(connect(("127.0.24." + std::to_string(i)).c_str()));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    std::this_thread::sleep_for(200ms);
    json bye;
    EXPECT_TRUE(connect("127.0.22.2")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye.value("error", ""), "the game network is busy; try again in a moment");
    EXPECT_TRUE(connect("127.0.25.1")->signIn("Other").value("ok", false));
    // The others time out too: with the one closed for room, four failures bar their network.
    for (auto& c : silent) EXPECT_TRUE(c->closedByPeer(3s));
    EXPECT_TRUE(eventually([&] { return logged("its network 127.0.24.0/24 is barred for 10 s") == 1; }));
    EXPECT_EQ(logged("is barred"), 1u);
}

TEST_F(ServiceTest, AClassSigningInTogetherTakesThePlacesOfSilentConnectionsOfManyNetworks) {
    options_.maxConnections = 64;
    options_.guestShare = 0.125;  // eight connections signing in at once
    options_.roomAfter = 500ms;
    start();
    // Eight networks hold one silent slot each, past their grace.
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 8; ++i) silent.push_back(connect(("127.0.5" + std::to_string(i) + ".1").c_str()));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    std::this_thread::sleep_for(600ms);
    // Six games behind one address start together and sign in a while after their welcomes:
    // each takes a silent connection's place, and none of them gives way to another network's
    // newcomer meanwhile.
    std::vector<std::unique_ptr<RawClient>> pupils;
    std::vector<json> logins;
    for (int i = 0; i < 6; ++i) {
        pupils.push_back(connect("127.0.8.1"));
        logins.push_back(pupils.back()->login(*net::generateKeyPair(), "Pupil" + std::to_string(i)));
    }
    auto late = connect("127.0.60.1");
    const json lateLogin = late->login(*net::generateKeyPair(), "Late");
    std::this_thread::sleep_for(150ms);
    for (std::size_t i = 0; i < pupils.size(); ++i) EXPECT_TRUE(pupils[i]->ask(logins[i]).value("ok", false)) << i;
    EXPECT_TRUE(late->ask(lateLogin).value("ok", false));
    EXPECT_EQ(logged("closed to make room for another connection"), 7u);
}

TEST_F(ServiceTest, ANetworkWhoseConnectionsSignInIsNotHeldBackForASlotClosedInSilence) {
    options_.maxConnections = 32;
    options_.guestShare = 0.125;  // four connections signing in at once
    options_.roomAfter = 500ms;
    options_.failures.networkFailureBurst = 0.5;  // a /24's first slot held in silence would bar it
    options_.failures.networkFailures = 0.01;
    start();
    // A school's games sign in; then one of its connections misses its grace (a game on a
    // link slower than it, say) and is closed for another network's newcomer.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(player("Pupil" + std::to_string(i), "", "127.0.40.1"));
    auto slow = connect("127.0.40.2");
    ASSERT_TRUE(slow->event("welcome"));
    std::this_thread::sleep_for(600ms);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 1; i <= 3; ++i) silent.push_back(connect(("127.0.4" + std::to_string(i) + ".1").c_str()));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    json bye;
    EXPECT_TRUE(connect("127.0.45.1")->signIn("Newcomer").value("ok", false));
    EXPECT_TRUE(slow->closedByPeer(2s, &bye));
    EXPECT_EQ(bye.value("reason", ""), "limit");
    // Its network is neither barred nor held back: once the slots are full of silent
    // connections of other networks again, its next game takes the place of one.
    silent.push_back(connect("127.0.44.1"));
    ASSERT_TRUE(silent.back()->event("welcome"));
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(connect("127.0.40.3")->signIn("Pupil2").value("ok", false));
    // The network of the silent one closed for it is barred; the school's is not.
    EXPECT_EQ(logged("closed to make room for another connection"), 2u);
    EXPECT_EQ(logged("/24 is barred"), 1u);
    EXPECT_EQ(logged("127.0.40.0/24 is barred"), 0u);
}
