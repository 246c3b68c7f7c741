// Matchmaking, invitations and the relay of match data.

#include <thread>

#include "ServiceFixture.h"

using namespace servertest;

namespace {
json data(const std::string& match, const std::string& bytes) {
    return {{"op", "send"}, {"match", match}, {"data", net::toBase64(bytes)}};
}
}  // namespace

TEST_F(ServiceTest, RelaysMatchDataInOrderOnlyToTheOtherPlayer) {
    start();
    auto a = player("Ana"), b = player("Bo"), c = player("Cy"), d = player("Di");
    const std::string ab = pair(*a, *b);
    const std::string cd = pair(*c, *d);
    for (int i = 0; i < 20; ++i) a->send(data(ab, std::string(8, char('a' + i))));
    for (int i = 0; i < 20; ++i) {
        auto got = b->event("data");
        ASSERT_TRUE(got);
        EXPECT_EQ((*got)["from"], a->id);
        EXPECT_EQ(net::fromBase64((*got)["data"].get<std::string>()), std::string(8, char('a' + i)));
    }
    // Another match's id, or data too large, is refused and relayed to no one.
    EXPECT_EQ(c->ask(data(ab, "x"))["reason"], "unknown") << c->ask(data(ab, "x")).dump();
    EXPECT_EQ(c->ask(data(cd, std::string(net::kMaxData + 1, 'x')))["reason"], "size");
    EXPECT_FALSE(a->event("data", 100ms));
    EXPECT_FALSE(b->event("data", 100ms));
    EXPECT_FALSE(d->event("data", 100ms));
    // Leaving ends the match for the other player.
    EXPECT_TRUE(b->ask({{"op", "leave"}, {"match", ab}}).value("ok", false));
    auto state = a->event("state");
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["player"], b->id);
    EXPECT_EQ((*state)["state"], 2);
    EXPECT_EQ(a->ask(data(ab, "late"))["reason"], "unknown");
}

TEST_F(ServiceTest, InvitationsAreOnePerPlayerAndNoneToABusyOne) {
    start();
    auto a = player("Ana"), b = player("Bo"), c = player("Cy", "", "127.0.0.2"), d = player("Di"),
         e = player("Ed");
    ASSERT_TRUE(a->ask({{"op", "find"}, {"to", b->id}}).value("ok", false));
    auto invite = b->event("invite");
    ASSERT_TRUE(invite);
    EXPECT_EQ((*invite)["from"], a->id);
    EXPECT_EQ((*invite)["alias"], "Ana");
    // B is already answering an invitation: a second inviter hears "busy", B sees nothing.
    EXPECT_EQ(c->ask({{"op", "find"}, {"to", b->id}})["reason"], "busy");
    EXPECT_FALSE(b->event("invite", 100ms));
    // Players in a match are busy too.
    pair(*d, *e);
    EXPECT_EQ(c->ask({{"op", "find"}, {"to", d->id}})["reason"], "busy");
    EXPECT_EQ(c->ask({{"op", "find"}, {"to", "p0000000000000000"}})["reason"], "unknown");
    EXPECT_EQ(c->ask({{"op", "find"}, {"to", c->id}})["reason"], "range");

    // Declined as busy: the inviter hears why; B may be invited again (from another address).
    EXPECT_TRUE(b->ask({{"op", "decline"}, {"invite", (*invite)["invite"]}, {"busy", true}}).value("ok", false));
    auto failed = a->event("findfailed");
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)["reason"], "busy");
    ASSERT_TRUE(c->ask({{"op", "find"}, {"to", b->id}}).value("ok", false));
    invite = b->event("invite");
    ASSERT_TRUE(invite);
    EXPECT_TRUE(b->ask({{"op", "find"}, {"invite", (*invite)["invite"]}}).value("ok", false));
    EXPECT_EQ(c->event("match").value_or(json())["players"], json::array({b->id}));
    EXPECT_EQ(b->event("match").value_or(json())["players"], json::array({c->id}));
    // An invitation is used once.
    EXPECT_EQ(b->ask({{"op", "find"}, {"invite", (*invite)["invite"]}})["reason"], "unknown");
}

TEST_F(ServiceTest, UnansweredInvitationExpiresAndAGoneInviteeFailsIt) {
    options_.invitation = 500ms;  // the second invitation comes within it on a busy machine
    options_.inviteCooldown = 0ms;
    start();
    auto a = player("Ana"), b = player("Bo");
    ASSERT_TRUE(a->ask({{"op", "find"}, {"to", b->id}}).value("ok", false));
    EXPECT_EQ(a->event("findfailed").value_or(json())["reason"], "timeout");
    EXPECT_EQ(b->event("withdrawn").value_or(json())["reason"], "timeout");
    // Left unanswered, the same player may be invited again after the invitation's own time,
    // which the refusal names in whole seconds, rounded up (the game says it in its language).
    const json again = a->ask({{"op", "find"}, {"to", b->id}});
    EXPECT_EQ(again["reason"], "rate");
    EXPECT_EQ(again["error"], "you invited Bo a moment ago; try again in 1 s");
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(a->ask({{"op", "find"}, {"to", b->id}}).value("ok", false));
    b.reset();
    EXPECT_EQ(a->event("findfailed").value_or(json())["reason"], "gone");
}
