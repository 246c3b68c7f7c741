/*
 * Checks that Unites::Calcul turns a screen's length and width into layout units: the top margin,
 * the row and column units, the font size, at most one screen-class weight, Echelle and Gravite.
 * Each LayoutCase row describes one screen, and the parameterized test compares every field
 * against it. The two plain tests check that tied scale candidates give their shared value, and
 * that the call operator adds up every weighted term. Test names come from Ecran, so a failing row
 * shows as, for example, Screen568x320.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scene/Layout.h"

namespace {

using scene::Unites;

// One expected row. classe names the one Classe(n) slot that must return the column unit; every
// other slot must be zero.
struct LayoutCase {
    int longueur, largeur;
    float marge, rangee, colonne;
    int police;
    int classe;  // 0 = no class weight set
    float echelle, gravite;
};

// Gives both the test-name suffix and the printed label. Each length and width pair must be unique
// across rows, because gtest rejects duplicate parameter names.
std::string Ecran(int longueur, int largeur) {
    return "Screen" + std::to_string(longueur) + "x" + std::to_string(largeur);
}

// gtest finds this by argument-dependent lookup and prints a failing parameter as its screen name
// rather than as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << Ecran(c.longueur, c.largeur); }

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, UnitsFollowTheScreenSize) {
    const auto& c = GetParam();
    const Unites u = Unites::Calcul(c.longueur, c.largeur);
    EXPECT_FLOAT_EQ(u.MargeHaut, c.marge);
    EXPECT_FLOAT_EQ(u.UniteRangee, c.rangee);
    EXPECT_FLOAT_EQ(u.UniteColonne, c.colonne);
    EXPECT_EQ(u.TaillePolice, c.police);
    // With classe 0, all four slots must be zero; otherwise exactly one slot must equal
    // UniteColonne.
    for (int n = 1; n <= 4; ++n)
        EXPECT_FLOAT_EQ(u.Classe(n), n == c.classe ? c.colonne : 0.0f) << "ClasseEcran" << n;
    // Compared with a tolerance because the rows give rounded values or expressions such as -15 +
    // 0.12f * 37.625f.
    EXPECT_NEAR(u.Echelle, c.echelle, 1e-6);
    EXPECT_NEAR(u.Gravite, c.gravite, 1e-5);
}

// Common screens, then the class and margin boundaries.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTable,
    ::testing::Values(
        LayoutCase{480, 320, 32, 44.8f, 40, 14, 0, 0.93f, -15},
        LayoutCase{568, 320, 32, 53.6f, 40, 16, 1, 1.1005f, -10.2f},
        LayoutCase{667, 375, 32, 63.5f, 46.875f, 17, 2, 1.2923125f, -9.375f},
        LayoutCase{736, 414, 32, 70.4f, 51.75f, 20, 3, 1.426f, -8.79f},
        LayoutCase{1024, 768, 66, 95.8f, 96, 35, 4, 1.984f, -11.64f},
        LayoutCase{1366, 1024, 66, 130, 128, 35, 4, 2.646625f, -10.52f},
        // margin: 1000 is low, 1001 high
        LayoutCase{1000, 768, 32, 96.8f, 96, 35, 4, 1.9375f, -11.64f},
        LayoutCase{1001, 768, 66, 93.5f, 96, 35, 4, 1.9394375f, -11.64f},
        // width 300 and below: nothing set
        LayoutCase{568, 300, 32, 53.6f, 37.5f, 0, 0, 1.1005f, -15},
        LayoutCase{568, 301, 32, 53.6f, 37.625f, 16, 1, 1.1005f, -15 + 0.12f * 37.625f},
        // height 490 and below without weight, 491 with
        LayoutCase{490, 320, 32, 45.8f, 40, 14, 0, 0.949375f, -15},
        LayoutCase{491, 320, 32, 45.9f, 40, 16, 1, 0.9513125f, -10.2f},
        // 350, 400, 500 stay in the lower class
        LayoutCase{667, 350, 32, 63.5f, 43.75f, 16, 1, 1.2923125f, -15 + 0.12f * 43.75f},
        LayoutCase{667, 351, 32, 63.5f, 43.875f, 17, 2, 1.2923125f, -15 + 0.12f * 43.875f},
        LayoutCase{736, 400, 32, 70.4f, 50, 17, 2, 1.426f, -9},
        LayoutCase{736, 401, 32, 70.4f, 50.125f, 20, 3, 1.426f, -15 + 0.12f * 50.125f},
        LayoutCase{900, 500, 32, 86.8f, 62.5f, 20, 3, 1.74375f, -7.5f},
        LayoutCase{900, 501, 32, 86.8f, 62.625f, 35, 4, 1.74375f, -15 + 0.035f * 62.625f},
        // nothing stored
        LayoutCase{0, 0, 32, -3.2f, 0, 0, 0, 0, -15}),
    [](const auto& info) { return Ecran(info.param.longueur, info.param.largeur); });

// The case where both candidates give the same value: 400/400 and 600/600 both lead to 0.775.
TEST(Layout, EqualScaleCandidatesGiveThatValue) {
    // 400 / 400 and 600 / 600 both give 0.775.
    const Unites u = Unites::Calcul(400, 600);
    EXPECT_FLOAT_EQ(u.Echelle, 0.775f);
}

// Designated initializers leave every unnamed weight at zero, and the result is the sum of each
// weight times its unit. For example, 0.9 * 1.1005 - 0.0042 * 40 = 0.82245; the c2 to c4 terms add
// nothing because only class 1 is set here. Likewise 0.5 * 32 + 5 * 53.6 = 284.
TEST(Layout, FormulaSumsEveryTerm) {
    const Unites u = Unites::Calcul(568, 320);  // MH 32, UR 53.6, UC 40, T 16, C1 40, E 1.1005
    // board picture scale and LabelScore size on this screen
    EXPECT_NEAR(u({.e = 0.9, .c1 = -0.0042, .c2 = -0.0043, .c3 = -0.0043, .c4 = 0.002}), 0.82245,
                1e-6);
    EXPECT_NEAR(u({.t = 1.8, .s = -0.15, .c4 = -0.125}), 22.8, 1e-5);
    EXPECT_NEAR(u({.mh = 0.5, .ur = 5}), 284, 1e-4);
    EXPECT_NEAR(u({.k = 2, .uc = 1, .s = 1}), 82, 1e-5);
}

}  // namespace
