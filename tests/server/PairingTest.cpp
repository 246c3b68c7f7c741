// Random matchmaking against a client that seeks and leaves over and over: it waits a growing
// cool-down, however long it stayed in each match it did not play out, players who just met
// are kept apart a while, and honest seekers meet and play.

#include <thread>

#include "ServiceFixture.h"

using namespace servertest;

namespace {
json data(const std::string& match, const std::string& bytes) {
    return {{"op", "send"}, {"match", match}, {"data", net::toBase64(bytes)}};
}
json leave(const json& match) { return {{"op", "leave"}, {"match", match["match"]}}; }
}  // namespace

TEST_F(ServiceTest, AClientThatLeavesAtOnceWaitsAGrowingCooldownWhileHonestSeekersMeet) {
    options_.leaveCooldown = 400ms;
    options_.rematchGap = 0ms;
    start();
    auto bot = player("Bot"), ana = player("Ana"), bo = player("Bo");
    const auto seek = [](RawClient& c) { EXPECT_TRUE(c.ask({{"op", "find"}}).value("ok", false)); };

    // First in the queue, the bot takes Ana and leaves at once.
    seek(*bot);
    seek(*ana);
    auto first = bot->event("match");
    ASSERT_TRUE(first && ana->event("match"));
    EXPECT_TRUE(bot->ask(leave(*first)).value("ok", false));
    EXPECT_EQ(ana->event("state").value_or(json())["state"], 2);
    // Seeking again at once, it is held back: the two honest seekers meet and play.
    seek(*bot);
    seek(*ana);
    seek(*bo);
    auto match = ana->event("match");
    ASSERT_TRUE(match);
    EXPECT_EQ((*match)["players"], json::array({bo->id}));
    ASSERT_TRUE(bo->event("match"));
    EXPECT_TRUE(ana->ask(data((*match)["match"], "move")).value("ok", false));
    EXPECT_EQ(net::fromBase64(bo->event("data").value_or(json())["data"].get<std::string>()), "move");
    EXPECT_FALSE(bot->event("match", 200ms));
    EXPECT_EQ(logged("paired again in"), 1u);

    // Its cool-down over, the bot is paired again; a second early leave doubles it.
    auto cy = player("Cy");
    seek(*cy);
    auto second = bot->event("match", 3s);
    ASSERT_TRUE(second && cy->event("match"));
    EXPECT_EQ((*second)["players"], json::array({cy->id}));
    EXPECT_TRUE(bot->ask(leave(*second)).value("ok", false));
    seek(*bot);
    seek(*cy);
    EXPECT_FALSE(cy->event("match", 600ms));  // past the first cool-down, within the second
    EXPECT_TRUE(cy->event("match", 3s));
}

TEST_F(ServiceTest, PlayersWhoJustMetAreNotPairedAgainAtOnce) {
    options_.rematchGap = 500ms;
    start();
    auto ana = player("Ana"), bo = player("Bo"), cy = player("Cy");
    const std::string first = pair(*ana, *bo);
    EXPECT_TRUE(ana->ask({{"op", "leave"}, {"match", first}}).value("ok", false));
    ASSERT_TRUE(ana->ask({{"op", "find"}}).value("ok", false));
    ASSERT_TRUE(bo->ask({{"op", "find"}}).value("ok", false));
    EXPECT_FALSE(bo->event("match", 150ms));
    // A third seeker takes the oldest of them; the other waits for someone new.
    ASSERT_TRUE(cy->ask({{"op", "find"}}).value("ok", false));
    auto withCy = cy->event("match");
    ASSERT_TRUE(withCy);
    EXPECT_EQ((*withCy)["players"], json::array({ana->id}));
    // Alone with its last opponent, a seeker meets it again once the gap has passed.
    EXPECT_TRUE(ana->ask(leave(*withCy)).value("ok", false));
    ASSERT_TRUE(ana->ask({{"op", "find"}}).value("ok", false));
    auto again = bo->event("match", 3s);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["players"], json::array({ana->id}));
}

TEST_F(ServiceTest, EveryLeaveBeforeTheMatchIsPlayedOutCountsTowardTheCooldown) {
    options_.leaveCooldown = 5s;
    start();
    enum class How { Leave, SeekAgain, GoAway };
    struct Case {
        const char* name;
        int moves;  // match messages each player sent before the leave
        How how;
        bool cooled;
    };
    const int out = server::limits::kFinishedMessages;
    const Case cases[] = {
        {"leaves at once", 0, How::Leave, true},
        {"seeks again at once", 0, How::SeekAgain, true},
        {"leaves after playing a while", out - 1, How::Leave, true},
        {"goes away after playing a while", out - 1, How::GoAway, true},
        {"leaves a played-out match", out, How::Leave, false},
        {"seeks again after a played-out match", out, How::SeekAgain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(&c - cases);
        auto leaver = player("Leaver" + tag), other = player("Other" + tag);
        const std::string match = pair(*leaver, *other);
        for (int i = 0; i < c.moves; ++i) {
            for (auto [from, to] : {std::pair{&leaver, &other}, std::pair{&other, &leaver}}) {
                (*from)->send(data(match, "move"));
                ASSERT_TRUE((*to)->event("data"));
            }
        }
        if (c.how == How::GoAway) {
            const net::KeyPair key = leaver->key();
            leaver = connect();
            ASSERT_TRUE(leaver->signIn("Leaver" + tag, key).value("ok", false));
        } else if (c.how == How::Leave) {
            ASSERT_TRUE(leaver->ask({{"op", "leave"}, {"match", match}}).value("ok", false));
        }
        ASSERT_TRUE(leaver->ask({{"op", "find"}}).value("ok", false));
        EXPECT_EQ(other->event("state").value_or(json())["state"], 2);
        // A fresh seeker meets the leaver at once, unless the leaver waits out a cool-down.
        auto fresh = player("Fresh" + tag);
        ASSERT_TRUE(fresh->ask({{"op", "find"}}).value("ok", false));
        EXPECT_EQ(fresh->event("match", c.cooled ? 300ms : 3s).has_value(), !c.cooled);
        for (auto* p : {&leaver, &fresh}) (*p)->ask({{"op", "cancel"}});
    }
}
