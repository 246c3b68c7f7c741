// Invitations that cannot be cycled: the invitee hears a withdrawal, a late answer is told
// why, and an inviter, with every key from its address, waits before inviting the same player
// again.

#include <thread>

#include "ServiceFixture.h"

using namespace servertest;

namespace {
json inviteTo(const RawClient& c) { return {{"op", "find"}, {"to", c.id}}; }
json accept(const json& invite) { return {{"op", "find"}, {"invite", invite["invite"]}}; }
}  // namespace

TEST_F(ServiceTest, AWithdrawnInvitationReachesTheInviteeAndCannotBeCycled) {
    options_.inviteCooldown = 500ms;
    start();
    auto ana = player("Ana"), bo = player("Bo"), cy = player("Cy", "", "127.0.0.2");
    ASSERT_TRUE(ana->ask(inviteTo(*bo)).value("ok", false));
    auto invite = bo->event("invite");
    ASSERT_TRUE(invite);
    ASSERT_TRUE(ana->ask({{"op", "cancel"}}).value("ok", false));
    auto withdrawn = bo->event("withdrawn");
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ((*withdrawn)["invite"], (*invite)["invite"]);
    EXPECT_EQ((*withdrawn)["reason"], "cancelled");
    // Accepting it is refused with why; a "busy" answer crossing the withdrawal draws nothing.
    const json late = bo->ask(accept(*invite));
    EXPECT_EQ(late["reason"], "withdrawn");
    EXPECT_NE(late.value("error", "").find("Ana"), std::string::npos) << late.dump();
    bo->send({{"op", "decline"}, {"invite", (*invite)["invite"]}, {"busy", true}});
    EXPECT_FALSE(bo->event("reply", 100ms));

    // Invite and cancel in a loop: refused until the cool-down is over, the invitee sees none.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ana->ask(inviteTo(*bo))["reason"], "rate");
        ana->ask({{"op", "cancel"}});
    }
    EXPECT_FALSE(bo->event("invite", 50ms));
    EXPECT_EQ(logged("refused (rate)"), 1u);
    // The cool-down holds every key from the inviter's address, not an inviter from elsewhere;
    // a decline holds them too.
    const json twin = player("Twin")->ask(inviteTo(*bo));
    EXPECT_EQ(twin["reason"], "rate");
    EXPECT_NE(twin.value("error", "").find("from your address"), std::string::npos) << twin;
    EXPECT_FALSE(bo->event("invite", 50ms));
    ASSERT_TRUE(cy->ask(inviteTo(*bo)).value("ok", false));
    auto fromCy = bo->event("invite");
    ASSERT_TRUE(fromCy);
    EXPECT_TRUE(bo->ask({{"op", "decline"}, {"invite", (*fromCy)["invite"]}}).value("ok", false));
    EXPECT_EQ(cy->event("findfailed").value_or(json())["reason"], "declined");
    EXPECT_EQ(cy->ask(inviteTo(*bo))["reason"], "rate");
    EXPECT_EQ(player("CyTwin", "", "127.0.0.2")->ask(inviteTo(*bo))["reason"], "rate");

    // Once the cool-down is over, an invitation is taken and the two play.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(ana->ask(inviteTo(*bo)).value("ok", false));
    invite = bo->event("invite");
    ASSERT_TRUE(invite);
    ASSERT_TRUE(bo->ask(accept(*invite)).value("ok", false));
    auto match = ana->event("match");
    ASSERT_TRUE(match);
    EXPECT_EQ((*match)["players"], json::array({bo->id}));
    ASSERT_TRUE(ana->ask({{"op", "send"}, {"match", (*match)["match"]}, {"data", net::toBase64("move")}})
                    .value("ok", false));
    EXPECT_TRUE(bo->event("data"));
}

TEST_F(ServiceTest, AnInviterGoingAwayWithdrawsItsInvitation) {
    start();
    auto ana = player("Ana"), bo = player("Bo");
    ASSERT_TRUE(ana->ask(inviteTo(*bo)).value("ok", false));
    auto invite = bo->event("invite");
    ASSERT_TRUE(invite);
    ana.reset();
    auto withdrawn = bo->event("withdrawn");
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ((*withdrawn)["reason"], "gone");
    EXPECT_EQ(bo->ask(accept(*invite))["reason"], "withdrawn");
    EXPECT_EQ(bo->ask({{"op", "find"}, {"invite", "i999"}})["reason"], "unknown");
}
