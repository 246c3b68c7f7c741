/*
 * Checks how MenuLayout::CalculRelatif turns a screen's long side and short side into a margin, a
 * font size, row and column units, a scale and one highlighted weight. The parameterised cases sit
 * on each side of the size thresholds. The other tests check the scale formula and that the grid's
 * zones leave out their edges.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/menu/MenuLayout.h"

using app::MenuLayout;

namespace {

struct ClassCase {
    int longueur, largeur;
    float marge;
    int police;
    int weight;  // 1..5 the weight equal to the column unit, 0 none
};

std::string screenName(const ClassCase& c) {
    return "Screen" + std::to_string(c.longueur) + "x" + std::to_string(c.largeur);
}

// Lets gtest name a failing case "Screen1000x768" instead of dumping the struct's bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << screenName(c); }

class MenuScreenClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(MenuScreenClass, MarginFontAndWeightFollowTheScreenSize) {
    const ClassCase c = GetParam();
    const MenuLayout m = MenuLayout::CalculRelatif(c.longueur, c.largeur);
    EXPECT_EQ(m.MargeHautMenu, c.marge);
    EXPECT_EQ(m.TaillePoliceMenu, c.police);
    for (int n = 1; n <= 5; ++n) {
        // At most one of W(1)..W(5) equals the column unit; with weight 0 all five are zero.
        EXPECT_EQ(m.W(n), n == c.weight ? m.UniteColonneMenu : 0.0f) << "W" << n;
    }
    // For 1000x768 with margin 32, each row is (1000 - 32) / 36 ≈ 26.89 and each column is 768 /
    // 22 ≈ 34.91.
    EXPECT_FLOAT_EQ(m.UniteRangeeMenu, (c.longueur - c.marge) / 36.0f);
    EXPECT_FLOAT_EQ(m.UniteColonneMenu, c.largeur / 22.0f);
}

// Neighbouring pairs pin the thresholds: a long side of 1000 or 1001 moves the margin from 32 to
// 66, and 490 or 491 moves the font from 14 to 16 and the weight from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, MenuScreenClass,
    ::testing::Values(ClassCase{1000, 768, 32, 30, 4}, ClassCase{1001, 768, 66, 30, 4},
                      ClassCase{568, 300, 32, 0, 0}, ClassCase{491, 350, 32, 16, 1},
                      ClassCase{490, 350, 32, 14, 0}, ClassCase{480, 351, 32, 20, 2},
                      ClassCase{736, 414, 32, 20, 3}, ClassCase{1024, 501, 66, 30, 4},
                      ClassCase{1366, 901, 66, 32, 5}, ClassCase{0, 0, 32, 0, 0}),
    [](const auto& info) { return screenName(info.param); });

// Scale is max(long / 400, short / 600) × 0.775; for 568x320 that is max(1.42, 0.53), so the long
// side wins.
TEST(MenuLayout, ScaleTakesTheLargerOfBothSides) {
    EXPECT_FLOAT_EQ(MenuLayout::CalculRelatif(568, 320).EchelleMenu, 568.0f / 400 * 0.775f);
    EXPECT_FLOAT_EQ(MenuLayout::CalculRelatif(1024, 768).EchelleMenu, 1024.0f / 400 * 0.775f);
    // A very wide short side wins over the long side.
    EXPECT_FLOAT_EQ(MenuLayout::CalculRelatif(620, 600).EchelleMenu, 620.0f / 400 * 0.775f);
    // For 400x800, 800 / 600 ≈ 1.33 beats 400 / 400 = 1.
    EXPECT_FLOAT_EQ(MenuLayout::CalculRelatif(400, 800).EchelleMenu, 800.0f / 600 * 0.775f);
}

TEST(MenuLayout, ZonesAreOpenRectangles) {
    const MenuLayout m = MenuLayout::CalculRelatif(667, 375);
    const double x0 = m.x(5), x1 = m.x(17), y0 = m.y(23), y1 = m.y(29);
    EXPECT_TRUE(m.inZone({(x0 + x1) / 2, (y0 + y1) / 2}, 5, 17, 23, 29));
    // A point on the left edge, or on the top edge below, falls outside the zone.
    EXPECT_FALSE(m.inZone({5 * double(m.UniteColonneMenu), (y0 + y1) / 2}, 5, 17, 23, 29));
    EXPECT_FALSE(m.inZone({(x0 + x1) / 2, 29 * double(m.UniteRangeeMenu) + 16}, 5, 17, 23, 29));
    EXPECT_TRUE(m.inZone({x0 + 0.01, y1 - 0.01}, 5, 17, 23, 29));
    // Row 0 lies half a margin above the bottom edge.
    EXPECT_DOUBLE_EQ(m.y(0), 16.0);
}

}  // namespace
