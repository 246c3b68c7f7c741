// Lines that cost the service without a request the game sends: a pong is free only as the
// answer to a ping; before sign-in one is no request (a failure of its address), after it one
// that answers no ping is read at the request rate; a signed-in line that is no request bars
// its key, and a barred key coming back at once bars its address.

#include "ServiceFixture.h"

using namespace servertest;

namespace {

// `n` pongs in one write.
std::string pongs(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += R"({"op":"pong"})" "\n";
    return lines;
}

std::string barred(const char* address) {
    return std::string(address) + ": too many failed or malformed requests: its address is barred for 10 s";
}

}  // namespace

TEST_F(ServiceTest, PongsBeforeSignInCloseTheirConnectionAndBarTheirAddress) {
    start();
    // Each flooding connection is closed at its first pong, a failure of its address: the
    // 16th bars it.
    for (int i = 0; i < server::limits::kStrikes; ++i) {
        auto c = connect("127.0.4.2");
        ASSERT_TRUE(c->event("welcome"));
        c->sendRaw(pongs(1000));
        json bye;
        EXPECT_TRUE(c->closedByPeer(3s, &bye)) << i;
        EXPECT_EQ(bye.value("reason", ""), i + 1 < server::limits::kStrikes ? "protocol" : "limit") << i;
    }
    EXPECT_TRUE(eventually([&] { return logged(barred("127.0.4.2")) == 1; }));
    EXPECT_EQ(logged("a pong answers a ping, and none was sent"), std::size_t(server::limits::kStrikes - 1));
    auto elsewhere = connect("127.0.4.3");
    EXPECT_TRUE(elsewhere->signIn("Elsewhere").value("ok", false));
}

TEST_F(ServiceTest, AnsweredPingsAreFreeWhilePongsAnsweringNoneTakeTheRequestRate) {
    options_.ping = 20ms;
    options_.idle = 5s;
    options_.rate = 0.5;
    options_.burst = 6;
    start();
    // A game answering every ping keeps its whole burst for its requests (less its sign-in).
    auto ana = player("Ana");
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(ana->event("ping", 1s)) << i;
        ana->send({{"op", "pong"}});
    }
    // Answers that come late, together, are free too.
    ASSERT_TRUE(ana->event("ping", 1s) && ana->event("ping", 1s));
    ana->sendRaw(pongs(2));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ana->ask({{"op", "cancel"}}).value("ok", false)) << i;
    EXPECT_EQ(logged("refused (rate)"), 0u);
    // Pongs past the pings owed take the rate, then strike out: the connection closes and its
    // key waits; the game answering its pings carries on.
    auto bo = player("Bo");
    bo->sendRaw(pongs(200));
    json bye;
    EXPECT_TRUE(bo->closedByPeer(3s, &bye));
    EXPECT_EQ(bye.value("reason", ""), "limit");
    EXPECT_NE(connect()->signIn("Bo", bo->key()).value("error", "").find("too many refused requests"),
              std::string::npos);
    ASSERT_TRUE(ana->event("ping", 1s));
    ana->send({{"op", "pong"}});
    EXPECT_TRUE(ana->ask({{"op", "cancel"}}).value("ok", false));
}

TEST_F(ServiceTest, ALineThatIsNoRequestAfterSignInBarsItsKeyAndComingBackAtOnceBarsTheAddress) {
    start();
    const struct {
        const char *from, *reason;
        std::string line;
    } cases[] = {{"127.0.4.4", "protocol", "GET / HTTP/1.1\r\n"},
                 {"127.0.4.5", "size", std::string(server::limits::kRequestLine + 1, 'x') + "\n"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.reason);
        auto c = connect(k.from);
        ASSERT_TRUE(c->signIn(std::string("Sender ") + k.reason).value("ok", false));
        ASSERT_TRUE(c->ask({{"op", "cancel"}}).value("ok", false));  // past the photo's line
        c->sendRaw(k.line);
        json bye;
        EXPECT_TRUE(c->closedByPeer(3s, &bye));
        EXPECT_EQ(bye.value("reason", ""), k.reason);
        EXPECT_TRUE(eventually([&] { return logged("its key is barred for 10 s") == std::size_t(&k - cases + 1); }));
        // Its key waits; its address's other players sign in.
        const json again = connect(k.from)->signIn(std::string("Sender ") + k.reason, c->key());
        EXPECT_EQ(again.value("reason", ""), "limit") << again;
        EXPECT_TRUE(connect(k.from)->signIn(std::string("Neighbour ") + k.reason).value("ok", false));
    }
    // Coming back with the barred key again and again fails as a bad signature does: the
    // address is barred, and a known player behind it still signs in.
    const auto key = *net::generateKeyPair();
    auto known = connect("127.0.4.6");
    ASSERT_TRUE(known->signIn("Known", key).value("ok", false));
    auto sender = connect("127.0.4.6");
    ASSERT_TRUE(sender->signIn("Sender again").value("ok", false));
    sender->sendRaw("not json\n");
    ASSERT_TRUE(sender->closedByPeer(3s));
    for (int i = 0; i < server::limits::kStrikes && logged(barred("127.0.4.6")) == 0; ++i) {
        connect("127.0.4.6")->signIn("Sender again", sender->key());
    }
    EXPECT_TRUE(eventually([&] { return logged(barred("127.0.4.6")) == 1; }));
    known.reset();
    EXPECT_TRUE(connect("127.0.4.6")->signIn("Known", key).value("ok", false));
}
