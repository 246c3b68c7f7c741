// A connection's clocks and greeting: time spent waiting on the service is not the client's
// idleness, and a client that leaves after the welcome is logged as what it did.

#include <sqlite3.h>

#include "ServiceFixture.h"

using namespace servertest;

// Storage held busy by another writer: a sign-in waits for it far past the idle and sign-in
// time-outs, and the connection is still served once the answer comes.
TEST_F(ServiceTest, WaitingForASlowSignInIsNotIdleness) {
    options_.idle = 200ms;
    options_.handshake = 200ms;
    start();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("network.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto c = connect();
    const json login = c->login(*net::generateKeyPair(), "Patient");
    c->send(login);
    std::this_thread::sleep_for(800ms);  // the service is busy; the client waits in silence
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto reply = c->event("reply");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->value("ok", false)) << reply->dump();
    EXPECT_TRUE(c->ask({{"op", "cancel"}}).value("ok", false));
    EXPECT_EQ(logged("idle"), 0u);
}

// A client that reads the welcome and closes without a request, as a game of another protocol
// does and as one that gave up waiting for the welcome does: the service logs what it saw,
// once for the connection, and guesses no reason. A game that signs in and leaves is not
// logged so.
TEST_F(ServiceTest, AClientThatLeavesAfterTheWelcomeIsLoggedAsSeen) {
    start();
    {
        auto old = connect();
        const auto welcome = old->event("welcome");
        ASSERT_TRUE(welcome);
        EXPECT_EQ((*welcome)["proto"], 4);
    }
    EXPECT_TRUE(eventually([&] { return logged("closed before its first request") == 1; }));
    player("Ana").reset();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(logged("closed before its first request"), 1u);
    EXPECT_EQ(logged("protocol than"), 0u);
}
