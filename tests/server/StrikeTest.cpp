// Which refusals cost a strike: every request the game never sends (it signs in once, sends
// its photo first and only one that decodes, never invites itself) does; what an honest game
// can be refused (a taken alias, a player gone, an invitation or match that ended meanwhile)
// does not.

#include "ServiceFixture.h"
#include "TestPng.h"

using namespace servertest;

TEST_F(ServiceTest, EveryRefusalOfARequestTheGameNeverSendsIsAStrike) {
    start();
    auto ana = player("Ana");
    const std::string brokenPhoto = makePng(40, 40).substr(0, 60) + std::string(400, 'x');
    struct Case {
        const char* name;
        bool signIn;  // the case's client signs in first
        std::function<json(RawClient&)> request;
        bool strike;
    };
    const Case cases[] = {
        {"an unknown request", true, [](RawClient&) { return json{{"op", "nope"}}; }, true},
        {"inviting oneself", true, [](RawClient& c) { return json{{"op", "find"}, {"to", c.id}}; }, true},
        {"a second sign-in", true, [](RawClient& c) { return c.login(*net::generateKeyPair(), "Again"); }, true},
        {"a photo not first after sign-in", true,
         [](RawClient& c) {
             c.ask({{"op", "achievements"}});
             return json{{"op", "photo"}, {"photo", net::toBase64(makePng(8, 8))}};
         },
         true},
        {"a photo that does not decode", true,
         [&](RawClient&) { return json{{"op", "photo"}, {"photo", net::toBase64(brokenPhoto)}}; }, true},
        {"an alias that breaks a rule", false,
         [](RawClient& c) { return c.login(*net::generateKeyPair(), "a\tb"); }, true},
        {"a taken alias", false, [](RawClient& c) { return c.login(*net::generateKeyPair(), "Ana"); }, false},
        {"a request before sign-in", false, [](RawClient&) { return json{{"op", "achievements"}}; }, false},
        {"inviting a player not signed in", true, [](RawClient&) { return json{{"op", "find"}, {"to", "p999"}}; },
         false},
        {"accepting an invitation that ended", true,
         [](RawClient&) { return json{{"op", "find"}, {"invite", "i999"}}; }, false},
        {"declining an invitation that ended", true,
         [](RawClient&) { return json{{"op", "decline"}, {"invite", "i999"}}; }, false},
        {"a move in a match that ended", true,
         [](RawClient&) { return json{{"op", "send"}, {"match", "m999"}, {"data", net::toBase64("move")}}; },
         false},
        {"a player not known", true, [](RawClient&) { return json{{"op", "players"}, {"ids", json::array({"p999"})}}; },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = "127.0.9." + std::to_string(++n);
        auto client = connect(from.c_str());
        if (c.signIn) {
            ASSERT_TRUE(client->signIn("Case" + std::to_string(n)).value("ok", false));
        }
        const json refused = client->ask(c.request(*client));
        EXPECT_EQ(refused.value("ok", true), false) << refused;
        // One strike short of the limit: the connection stays open after them unless the
        // case's refusal was a strike too.
        std::string lines;
        for (int i = 1; i < server::limits::kStrikes; ++i) lines += R"({"op":"nope"})" "\n";
        client->sendRaw(lines);
        const json after = client->ask({{"op", "cancel"}});
        EXPECT_EQ(!after.contains("ok"), c.strike) << after;
        if (c.strike) {
            EXPECT_TRUE(client->closedByPeer());
        }
    }
    EXPECT_TRUE(ana->ask({{"op", "achievements"}}).value("ok", false));
}
