// Winning-line outlines: the capsules of the eleven kinds, their steps onto a run, the win
// scan's display in a scene, and outlines around the tokens of real won games.

#include <gtest/gtest.h>

#include <cmath>

#include "PartieFixture.h"
#include "board/BoardText.h"
#include "scene/Lines.h"

namespace {

using namespace scenetest;
using scene::CalculCapsule;
using scene::IndexContour;
using scene::Unites;
using xalvor::Direction;

// A direction and a run length n select an outline kind through IndexContour. The other fields are
// the expected line width, the cap radius, and the two cap centres (x1, y1) and (x2, y2).
struct CapsuleCas {
    int longueur, largeur;
    Direction direction;
    int n;
    float largeurTrait, rayon, x1, y1, x2, y2;
};

// Combines the screen with NomContour's kind name, so two rows with the same screen and kind would
// give clashing test names.
std::string NomCas(const CapsuleCas& c) {
    return "Screen" + std::to_string(c.longueur) + "x" + std::to_string(c.largeur) + "_" +
           scene::NomContour(IndexContour(c.direction, c.n));
}

void PrintTo(const CapsuleCas& c, std::ostream* os) { *os << NomCas(c); }

class CapsuleTable : public ::testing::TestWithParam<CapsuleCas> {};

// Width and radius are compared as floats, but the cap centres get 1e-3 because the table rounds
// them to three or four decimals.
TEST_P(CapsuleTable, CapsAtTheirBuildPlace) {
    const auto& c = GetParam();
    const Unites u = Unites::Calcul(c.longueur, c.largeur);
    const auto k = CalculCapsule(u, IndexContour(c.direction, c.n));
    EXPECT_FLOAT_EQ(k.largeurTrait, c.largeurTrait);
    EXPECT_FLOAT_EQ(k.rayon, c.rayon);
    EXPECT_NEAR(k.x1, c.x1, 1e-3);
    EXPECT_NEAR(k.y1, c.y1, 1e-3);
    EXPECT_NEAR(k.x2, c.x2, 1e-3);
    EXPECT_NEAR(k.y2, c.y2, 1e-3);
}

// Every expected cap centre lies at negative x, on the same side the path test below requires of
// all outline points.
INSTANTIATE_TEST_SUITE_P(
    Screens, CapsuleTable,
    ::testing::Values(
        CapsuleCas{480, 320, Direction::Verticale, 4, 2, 22.4f, -453.2f, 130.24f, -453.2f, 262.4f},
        CapsuleCas{480, 320, Direction::Horizontale, 4, 2, 22.4f, -453.2f, 130.912f, -320, 130.912f},
        CapsuleCas{568, 320, Direction::DiagonaleBas, 4, 3, 22.8f, -538.8f, 175.484f, -408, 306},
        CapsuleCas{568, 320, Direction::DiagonaleHaut, 6, 3, 22.8f, -538.8f, 392.052f, -320.8f,
                   175.752f},
        CapsuleCas{667, 375, Direction::Verticale, 4, 3.171875f, 25.890625f, -632.546875f,
                   207.22188f, -632.546875f, 359.390625f},
        CapsuleCas{1024, 768, Direction::Horizontale, 7, 6.8f, 52.7f, -954.88f, 254.727f, -325.12f,
                   254.727f},
        CapsuleCas{1024, 768, Direction::DiagonaleBas, 6, 6.8f, 52.7f, -954.88f, 254.727f,
                   -430.72f, 770.231f},
        // 736 x 414 (ClasseEcran3 51.75): the class-3 terms of the other kinds
        CapsuleCas{736, 414, Direction::Verticale, 4, 3.29375f, 28.73125f, -697.9637f, 227.8638f,
                   -697.9637f, 396.7313f},
        CapsuleCas{736, 414, Direction::Horizontale, 5, 3.29375f, 30.025f, -698.2225f, 228.661f,
                   -472.5925f, 228.661f},
        CapsuleCas{736, 414, Direction::Horizontale, 6, 3.29375f, 30.025f, -698.2225f, 228.661f,
                   -415.4088f, 228.661f},
        CapsuleCas{736, 414, Direction::DiagonaleBas, 5, 3.29375f, 30.025f, -698.2225f, 228.661f,
                   -472.075f, 451.823f},
        CapsuleCas{736, 414, Direction::DiagonaleBas, 6, 3.29375f, 30.025f, -698.2225f, 228.661f,
                   -416.185f, 508.5605f},
        CapsuleCas{736, 414, Direction::DiagonaleHaut, 4, 3.29375f, 30.025f, -698.2225f, 508.5605f,
                   -529, 340.5474f},
        CapsuleCas{736, 414, Direction::DiagonaleHaut, 5, 3.29375f, 30.025f, -698.2225f, 508.5605f,
                   -472.075f, 284.6223f}),
    [](const auto& info) { return NomCas(info.param); });

// For two screens and every outline kind, the path built from the capsule must flatten into one
// polyline. That polyline must close on itself, stay entirely at negative x, and start at angleA
// on cap 1.
TEST(Capsule, PathIsTwoHalfTurnsJoinedByTwoSidesAndEndsWhereItStarts) {
    for (const auto& [longueur, largeur] : {std::pair{480, 320}, std::pair{1024, 768}}) {
        const Unites u = Unites::Calcul(longueur, largeur);
        for (int k = 0; k < scene::kNombreContours; ++k) {
            SCOPED_TRACE(scene::NomContour(k));
            const auto c = CalculCapsule(u, k);
            const platform::Path p = scene::CheminCapsule(c);
            ASSERT_EQ(p.elements().size(), 3u);
            std::vector<bool> fermes;
            const auto lignes = p.flatten(fermes);
            ASSERT_EQ(lignes.size(), 1u);
            const auto& l = lignes[0];
            EXPECT_NEAR(l.front().x, l.back().x, 1e-3);
            EXPECT_NEAR(l.front().y, l.back().y, 1e-3);
            for (const auto& pt : l) EXPECT_LT(pt.x, 0);
            // First point: angle A about cap 1.
            EXPECT_NEAR(l.front().x, c.x1 + c.rayon * std::cos(c.angleA), 1e-3);
            EXPECT_NEAR(l.front().y, c.y1 + c.rayon * std::sin(c.angleA), 1e-3);
            // The sweep from angleA to angleB with the flag set must be exactly minus a half turn,
            // which is what makes each cap a semicircle.
            EXPECT_NEAR(platform::Path::arcSweep(c.angleA, c.angleB, true), -M_PI, 1e-6);
        }
    }
    // The vertical outline starts at cap 1's right-hand point, the horizontal at its lowest.
    const Unites u = Unites::Calcul(480, 320);
    // Compared exactly, so angleA must come out as exactly 0 and exactly the float of -pi/2, not
    // merely close to them.
    EXPECT_EQ(CalculCapsule(u, 0).angleA, 0.0f);
    EXPECT_EQ(CalculCapsule(u, IndexContour(Direction::Horizontale, 5)).angleA,
              static_cast<float>(-M_PI / 2));
}

// On 480x320 no class weight is set, so the steps do not depend on direction: every direction
// gives 43.68 per row and 44.4 per column.
TEST(Capsule, StepUnitsWithoutScreenClass) {
    const Unites u = Unites::Calcul(480, 320);
    for (auto d : {Direction::Verticale, Direction::Horizontale, Direction::DiagonaleBas,
                   Direction::DiagonaleHaut}) {
        EXPECT_FLOAT_EQ(float(scene::PasRangee(u, d)), 43.68f);
        EXPECT_FLOAT_EQ(float(scene::PasColonne(u, d)), 44.4f);
    }
}

// Once a class is set, the steps vary by direction. At 1024x768 (class 4) all row steps are equal,
// and only the Verticale column step differs from the others.
TEST(Capsule, StepUnitsWithScreenClasses) {
    struct Cas {
        int longueur, largeur;
        double rangee[4], colonne[4];  // vertical, horizontal, rising, falling
    } cas[] = {
        {568, 320, {43.46, 43.06, 43.06, 43.06}, {43.52, 43.636, 43.636, 43.636}},
        {667, 375, {50.19375, 50.3109375, 50.6625, 50.6625},
         {51, 51.1359375, 51.1359375, 51.1359375}},
        {1024, 768, {103.005, 103.005, 103.005, 103.005},
         {104.784, 104.7264, 104.7264, 104.7264}},
    };
    // Index i of rangee and colonne is checked against directions[i].
    const Direction directions[4] = {Direction::Verticale, Direction::Horizontale,
                                     Direction::DiagonaleBas, Direction::DiagonaleHaut};
    for (const auto& c : cas) {
        const Unites u = Unites::Calcul(c.longueur, c.largeur);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(c.largeur) + " direction " + std::to_string(i));
            EXPECT_NEAR(scene::PasRangee(u, directions[i]), c.rangee[i], 1e-4);
            EXPECT_NEAR(scene::PasColonne(u, directions[i]), c.colonne[i], 1e-4);
        }
    }
}

// ---------------------------------------------------------------- in a scene

class Lignes : public PartieTest {
protected:
    // Outline kinds on the scene, by name.
    std::vector<std::string> Montrees() const {
        // Keeps the scene's child order, so each expected montrees list must follow the order in
        // which the outlines were added as children.
        std::vector<std::string> v;
        // rfind(prefix, 0) == 0 is a prefix test: the filter keeps names starting with "Shape" and
        // drops the "ShapeColonne" nodes.
        for (const auto& enfant : scene->children())
            if (enfant->name().rfind("Shape", 0) == 0 && enfant->name().rfind("ShapeColonne", 0) != 0)
                v.push_back(enfant->name());
        return v;
    }
};

// pas holds two values for each shown outline, column steps then row steps. They place the outline
// node at x = LongueurF + columns * PasColonne and y = rows * PasRangee.
struct Position {
    const char* board;
    std::vector<std::string> montrees;
    std::vector<int> longueurs;  // vertical, horizontal, rising, falling
    std::vector<int> pas;        // per outline shown: column steps, row steps
};

// For each screen and board, the test resets the outlines and run lengths, loads the board text
// into grille, runs VerificationFinJaune and one frame. It then checks which outlines are shown,
// the four run lengths, and each outline's position, alpha 1 and z 10.
TEST_F(Lignes, ScanOutlinesEachRunOnItsCells) {
    const Position positions[] = {
        {"1111//////", {"ShapeVertical"}, {4, 0, 0, 0}, {0, 0}},
        {"/221/221/221/221/221/221", {"ShapeHorizontal6"}, {0, 6, 0, 0}, {1, 2}},
        {"//2221/221/21/1/", {"ShapeDiagonaleHaut4"}, {0, 0, 0, 4}, {2, -2}},
        {"1/21/221/1111///", {"ShapeVertical", "ShapeDiagonaleBas4"}, {4, 0, 4, 0}, {3, 0, 0, 0}},
        {"1/1/1/1/1/1/1", {"ShapeHorizontal7"}, {0, 7, 0, 0}, {0, 0}},
        {"2/2/2/2/2/2/2", {}, {0, 0, 0, 0}, {}},  // the other colour's run is not outlined
    };
    for (const auto& [longueur, largeur] : {std::pair{480, 320}, std::pair{1024, 768}}) {
        Ouvre(longueur, largeur);
        for (const auto& p : positions) {
            SCOPED_TRACE(testing::Message() << longueur << " " << p.board);
            // Reset before each board so that outlines and lengths from the previous position do
            // not carry over.
            scene->EffaceInit();
            scene->combinaisons = {};
            std::string erreur;
            // On failure, erreur holds the reason the text was rejected.
            ASSERT_TRUE(xalvor::ParseBoardText(p.board, scene->grille, erreur)) << erreur;
            scene->VerificationFinJaune();
            Frame();
            EXPECT_EQ(Montrees(), p.montrees);
            const auto& k = scene->combinaisons;
            EXPECT_EQ((std::vector<int>{k.CombinaisonVerticale, k.CombinaisonHorizontale,
                                        k.CombinaisonDiagonaleBas, k.CombinaisonDiagonaleHaut}),
                      p.longueurs);
            for (size_t i = 0; i < p.montrees.size(); ++i) {
                const auto& nom = p.montrees[i];
                int indice = 0;
                while (scene::NomContour(indice) != nom) ++indice;
                const auto& noeud = scene->ShapeContour(indice);
                const Direction d = scene::DirectionContour(indice);
                // Example on 480x320 with ShapeHorizontal6 and pas {1, 2}: dx = 1 * 44.4 = 44.4
                // and dy = 2 * 43.68 = 87.36.
                const float dx = float(p.pas[2 * i] * scene::PasColonne(scene->unites, d));
                const float dy = float(p.pas[2 * i + 1] * scene::PasRangee(scene->unites, d));
                EXPECT_FLOAT_EQ(noeud->position().x, scene->unites.LongueurF + dx) << nom;
                EXPECT_FLOAT_EQ(noeud->position().y, dy) << nom;
                EXPECT_EQ(noeud->alpha(), 1.0) << nom;
                EXPECT_EQ(noeud->zPosition(), 10.0);
            }
        }
    }
}

// A first EffaceInit on an empty scene changes nothing. After the two display calls, two outlines
// are shown and the lengths 5 and 4 are recorded. EffaceInit then removes the outlines, and
// repeating it is harmless.
TEST_F(Lignes, EffaceInitTakesOffTheOutlinesItHolds) {
    Ouvre(480, 320);
    scene->EffaceInit();  // nothing shown yet: nothing happens
    EXPECT_TRUE(Montrees().empty());
    scene->AffichageCombinaisonHorizontale(5);
    scene->AffichageCombinaison();
    EXPECT_EQ(scene->combinaisons.CombinaisonHorizontale, 5);
    EXPECT_EQ(scene->combinaisons.CombinaisonVerticale, 4);
    EXPECT_EQ(Montrees().size(), 2u);
    scene->EffaceInit();
    EXPECT_TRUE(Montrees().empty());
    scene->EffaceInit();
    EXPECT_TRUE(Montrees().empty());
    EXPECT_TRUE(scene->ShapeContour(0));  // the property keeps its node
}

// Won games played by touches: each outline's caps lie on the tokens at the run's ends.
struct Partie {
    // Columns are tapped alternately, with yellow moving first; the last entry is the winning
    // move.
    std::vector<int> coups;  // columns, yellow first
    const char* contour;
    int c1, r1, c2, r2;      // cells of the run's first and last token
};

// Plays each game by taps on both screens. The test then checks that only the expected outline
// appears, and that its first two path points, offset by the node's position, lie on the tokens at
// the run's ends.
TEST_F(Lignes, WonGamesOutlineTheirRunsOnTheTokens) {
    const Partie parties[] = {
        {{1, 1, 2, 2, 3, 3, 4}, "ShapeHorizontal4", 1, 1, 4, 1},
        {{1, 2, 1, 2, 1, 2, 1}, "ShapeVertical", 1, 1, 1, 4},
        {{1, 2, 2, 3, 4, 3, 3, 4, 5, 4, 4}, "ShapeDiagonaleBas4", 1, 1, 4, 4},
        {{4, 3, 3, 2, 2, 1, 1, 1, 2, 6, 1}, "ShapeDiagonaleHaut4", 1, 4, 4, 1},
        {{2, 2, 3, 3, 4, 4, 6, 6, 7, 7, 5}, "ShapeHorizontal6", 2, 1, 7, 1},
    };
    for (const auto& [longueur, largeur] : {std::pair{480, 320}, std::pair{1024, 768}}) {
        for (const auto& p : parties) {
            SCOPED_TRACE(testing::Message() << longueur << " " << p.contour);
            Ouvre(longueur, largeur);
            // Every move except the last goes through Joue, which waits for the touches to come
            // back. The last uses Termine, which waits until a run length has been recorded.
            for (size_t i = 0; i + 1 < p.coups.size(); ++i)
                ASSERT_TRUE(Joue(p.coups[i])) << "column " << p.coups[i];
            ASSERT_TRUE(Termine(p.coups.back()));
            Frame();  // the outline's moves run in the next action pass
            const auto noms = Montrees();
            ASSERT_EQ(noms, std::vector<std::string>{p.contour});
            int k = 0;
            while (scene::NomContour(k) != noms[0]) ++k;
            const auto& noeud = scene->ShapeContour(k);
            const auto& e = noeud->path().elements();
            const auto a = scene->Jeton(p.c1, p.r1)->position();
            const auto b = scene->Jeton(p.c2, p.r2)->position();
            // The tolerance scales with the column unit so that it fits both screens: 0.08 * 40 =
            // 3.2 on 480x320 and 0.08 * 96 = 7.68 on 1024x768.
            const double tol = 0.08 * U();
            // The path's first two element points are taken relative to the node, so the node's
            // position is added before comparing them with the token.
            EXPECT_NEAR(noeud->position().x + e[0].point.x, a.x, tol);
            EXPECT_NEAR(noeud->position().y + e[0].point.y, a.y, tol);
            EXPECT_NEAR(noeud->position().x + e[1].point.x, b.x, tol);
            EXPECT_NEAR(noeud->position().y + e[1].point.y, b.y, tol);
        }
    }
}

}  // namespace
