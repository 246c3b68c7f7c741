// Who gets a connection slot when many want one: sources counted by IPv4 address or IPv6
// /64, connections signing in held to a share where the busiest source makes room first, and
// a share kept for players who have finished a match, for whom brand-new keys make room.

#include "ServiceFixture.h"
#include "server/Source.h"

using namespace servertest;

TEST(SourceKey, CountsIPv4ByAddressAndIPv6ByItsSlash64) {
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::sourceKey(asio::ip::make_address(c.address)), c.key) << c.address;
    }
}

TEST_F(ServiceTest, ConnectionsSigningInMakeRoomForEachOtherBusiestSourceFirst) {
    options_.maxConnections = 16;
    options_.guestShare = 0.25;  // four connections signing in at once
    options_.guestsPerAddress = 3;
    start();
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(connect("127.0.0.5"));
    silent.push_back(connect("127.0.0.6"));
    for (auto& c : silent) ASSERT_TRUE(c->event("welcome"));
    json bye;
    EXPECT_TRUE(connect("127.0.0.5")->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "too many connections signing in from this address");
    // Full: a client from a quiet source gets in, the oldest of the busiest source goes.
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

TEST_F(ServiceTest, PlayersWhoFinishedAMatchKeepTheirShareWhenTheServiceIsFull) {
    options_.maxConnections = 8;  // two signing in, six players of whom four new
    options_.guestShare = 0.25;
    options_.veteranShare = 0.25;
    options_.finishedMatch = 0ms;
    start();
    std::vector<net::KeyPair> veterans;
    {
        std::vector<std::unique_ptr<RawClient>> v;
        for (int i = 0; i < 4; ++i) v.push_back(player("Vet" + std::to_string(i)));
        ASSERT_TRUE(play(*v[0], *v[1]) && play(*v[2], *v[3]));
        for (auto& c : v) veterans.push_back(c->key());
    }
    ASSERT_TRUE(eventually([&] { return service_->stats().connections == 0; }));
    std::vector<std::unique_ptr<RawClient>> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(player("New" + std::to_string(i)));
    const json refused = connect()->signIn("New4");
    EXPECT_EQ(refused["reason"], "limit") << refused;
    // Players who have finished a match take the kept share, then the places of new keys,
    // the newest first.
    std::vector<std::unique_ptr<RawClient>> back;
    for (int i = 0; i < 4; ++i) {
        back.push_back(connect());
        EXPECT_TRUE(back.back()->signIn("Vet" + std::to_string(i), veterans[i]).value("ok", false)) << i;
    }
    json bye;
    EXPECT_TRUE(fresh[3]->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["error"], "the game network is full; players who have finished a match go first");
    EXPECT_TRUE(fresh[2]->closedByPeer(2s));
    EXPECT_TRUE(fresh[0]->ask({{"op", "achievements"}}).value("ok", false));
    EXPECT_TRUE(play(*back[0], *back[2]));
}
