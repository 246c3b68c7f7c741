// Nothing large comes before the signature is checked: a short line limit, bytes counted
// per source, and the photo sent only once signed in.

#include <fcntl.h>

#include "ServiceFixture.h"
#include "TestPng.h"

using namespace servertest;

TEST_F(ServiceTest, NothingLargeIsHeldBeforeTheSignatureIsChecked) {
    start();
    // A login that carries its photo, as the earlier protocol had it, is too long.
    auto old = connect();
    json login = old->login(*net::generateKeyPair(), "Old");
    login["photo"] = net::toBase64(makePng(60, 60));
    json bye;
    old->send(login);
    EXPECT_TRUE(old->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "size");

    // Half-sent lines from one source: past its bytes before sign-in, they are dropped.
    std::vector<std::unique_ptr<RawClient>> halves;
    const std::string half(3 * 1024, ' ');
    const int kept = int(server::limits::kGuestBytesPerAddress / half.size()), sent = kept + 5;
    ASSERT_LE(sent, int(server::limits::kGuestsPerAddress));
    for (int i = 0; i < sent; ++i) {
        halves.push_back(connect("127.0.0.7"));
        ASSERT_TRUE(halves.back()->event("welcome"));
        halves.back()->sendRaw(half);
    }
    EXPECT_TRUE(eventually([&] { return logged("memory cap before sign-in") == std::size_t(sent - kept); }));
    int dropped = 0;
    for (auto& h : halves) dropped += h->closedByPeer(20ms);
    EXPECT_EQ(dropped, sent - kept);

    // Meanwhile a player from elsewhere signs in, sends a photo, is matched and plays; after
    // its first line, a request line is short again.
    auto honest = connect("127.0.0.2");
    EXPECT_TRUE(honest->signIn("Honest", std::nullopt, makePng(150, 150)).value("ok", false));
    EXPECT_TRUE(honest->photoReply.value("ok", false)) << honest->photoReply;
    EXPECT_TRUE(play(*honest, *player("Other")));
    honest->sendRaw(std::string(server::limits::kRequestLine + 10, ' ') + "\n");
    EXPECT_TRUE(honest->closedByPeer(2s, &bye));
    EXPECT_EQ(bye["reason"], "size");
}
