// What a device takes from the opponent's match messages, and the watch on its draw.

#include <gtest/gtest.h>

#include "app/NumberMessage.h"

namespace {

using app::NumberMessage;

// Appends `extra` bytes of 0xff to the encoded message, so the longer cases check that bytes past
// the message are left out of the number.
std::vector<std::uint8_t> Octets(std::uint32_t type, std::uint32_t number, std::size_t extra = 0) {
    auto b = NumberMessage{type, number}.encode();
    b.resize(b.size() + extra, 0xff);
    return b;
}

TEST(MatchMessage, TheOpponentsMessagesAreReadFromTheirFirstEightBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::uint32_t> number;  // nothing: ignored
    } cases[] = {
        {"no draw", Octets(0, 0), 0u},
        {"column", Octets(0, 7), 7u},
        {"code 8", Octets(0, 8), 8u},
        {"rematch", Octets(0, 10), 10u},
        {"time-out", Octets(0, 11), 11u},
        {"abandon", Octets(0, 14), 14u},
        {"lowest draw", Octets(0, 100), 100u},
        {"draw beyond the own range", Octets(0, 100100), 100100u},
        {"largest draw", Octets(0, 4294967295u), 4294967295u},
        {"longer message", Octets(0, 5, 4), 5u},
        {"longer draw", Octets(0, 4294967295u, 1), 4294967295u},
        {"code 9 is never sent", Octets(0, 9), std::nullopt},
        {"code 15 is local only", Octets(0, 15), std::nullopt},
        {"code 99", Octets(0, 99), std::nullopt},
        {"other type", Octets(1, 4), std::nullopt},
        {"seven bytes", {0, 0, 0, 0, 4, 0, 0}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto m = NumberMessage::fromOpponent(c.bytes);
        // Asserted first, so a mismatch stops the loop before `*c.number` is read from an empty
        // optional.
        ASSERT_EQ(m.has_value(), c.number.has_value()) << c.name;
        if (m) {
            EXPECT_EQ(m->number, *c.number) << c.name;
        }
    }
}

TEST(MatchMessage, TheDrawWatchRunsOutOnceFifteenSecondsAfterTheStartUnlessTheDrawCame) {
    app::AttenteTirage w;
    EXPECT_FALSE(w.expire(100));  // no match yet
    w.debut(10);
    w.recoit({0, 4});  // a move code is no draw
    // Started at 10, the watch is due at 10 + 15 = 25: not yet at 24.9, due at 25, and not again
    // at 26, since it runs out only once.
    EXPECT_FALSE(w.expire(24.9));
    EXPECT_TRUE(w.expire(25));
    EXPECT_FALSE(w.expire(26));

    // Each of these numbers, 0 and the largest included, counts as the draw once received: the
    // watch no longer waits and never runs out, even 60 s after a start at 0.
    for (std::uint32_t draw : {0u, 100u, 4294967295u}) {
        // Each pass calls debut(0) before the draw is received.
        w.debut(0);
        w.recoit({0, draw});
        EXPECT_FALSE(w.attend()) << draw;
        EXPECT_FALSE(w.expire(60)) << draw;
    }
}

}  // namespace
