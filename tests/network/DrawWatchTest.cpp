// The watch on the opponent's starting-side draw.

#include <gtest/gtest.h>

#include "app/network/NumberMessage.h"

namespace {

TEST(DrawWatch, RunsOutOnceFifteenSecondsAfterTheStartUnlessTheDrawCame) {
    app::AttenteTirage w;
    EXPECT_FALSE(w.expire(100));  // no match yet
    w.debut(10);
    w.recoit({0, 4});  // a move code is no draw
    EXPECT_FALSE(w.expire(24.9));
    EXPECT_TRUE(w.expire(25));
    EXPECT_FALSE(w.expire(26));

    w.debut(30);
    w.arrete();  // the match ended another way
    EXPECT_FALSE(w.expire(60));

    for (std::uint32_t draw : {0u, 100u, 4294967295u}) {
        w.debut(0);
        w.recoit({0, draw});
        EXPECT_FALSE(w.attend()) << draw;
        EXPECT_FALSE(w.expire(60)) << draw;
    }
}

}  // namespace
