// The service's log stays bounded: what one source does again and again is written once and
// summed up when the interval ends, while other sources' lines still come.

#include "ServiceFixture.h"

using namespace servertest;

TEST_F(ServiceTest, RepeatedRefusalsAndSignInsFromOneSourceAreSummarised) {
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
    // One key signing in over and over from another.
    const auto key = net::generateKeyPair();
    for (int i = 0; i < 10; ++i) {
        auto c = connect("127.0.0.5");
        ASSERT_TRUE(c->signIn("Looper", key).value("ok", false));
    }
    EXPECT_EQ(logged("refused a connection from 127.0.0.4"), 1u);
    EXPECT_EQ(logged("sign-in "), 1u);
    // Another source's own lines are written.
    auto other = connect("127.0.0.6");
    EXPECT_TRUE(other->signIn("Other").value("ok", false));
    EXPECT_EQ(logged("sign-in "), 2u);
    // When the interval ends, one line each says how many more there were.
    EXPECT_TRUE(eventually([&] { return logged("127.0.0.4: 29 more like \"refused a connection\"") == 1; }, 5s));
    EXPECT_TRUE(eventually([&] { return logged("127.0.0.5: 9 more like \"sign-in\"") == 1; }, 2s));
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
