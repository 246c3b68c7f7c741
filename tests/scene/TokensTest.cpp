// Column floors, token nodes, the preview and its clearing, and the drop start.

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/core/View.h"
#include "platform/physics/PhysicsBody.h"

namespace {

using namespace scenetest;
using scene::GameScene;

// Uses DataFolderTest unchanged; each test makes its scenes through Scene<T>.
class Tokens : public DataFolderTest {};

// Counts how many of the scene's children are n, by pointer equality. 0 means the node is detached
// and 1 means it is on the scene, which lets tests tell a single node from a duplicate.
int SurScene(const GameScene& s, const platform::NodePtr& n) {
    int k = 0;
    for (const auto& c : s.children()) k += c == n;
    return k;
}

TEST_F(Tokens, FloorsLieUnderTheColumnsAsStaticBodies) {
    struct Case {
        int longueur, largeur;
        // x holds the floor positions for columns 1 to 7, and y is shared by all floors. largeur_
        // and hauteur are the body size; the underscore keeps largeur_ apart from the screen's
        // largeur.
        double x[7], y, largeur_, hauteur;
    } cases[] = {
        {480, 320, {27.2, 71.2, 115.2, 159.6, 204.0, 248.4, 292.8}, 78.4, 20, 57.792},
        {1024, 768, {70.08, 174.72, 278.4, 384.96, 490.56, 595.2, 700.8}, 167.65, 48, 70.782},
        // ClasseEcran1 40: the class terms of x and of the height
        {568, 320, {29.2, 72.8, 116, 159.6, 204, 247.2, 291.2}, 93.8, 20, 119.144},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto s = Scene<scene::Jeu>(c.longueur, c.largeur);
        for (int col = 1; col <= 7; ++col) {
            // Columns are numbered 1 to 7.
            const auto& sol = s->Ground(col);
            ASSERT_TRUE(sol);
            EXPECT_EQ(sol->parent(), s.get());
            EXPECT_NEAR(sol->position().x, c.x[col - 1], 1e-3) << col;
            EXPECT_NEAR(sol->position().y, c.y, 1e-3);
            // The floor node itself has zero size; only its physics body has extent.
            EXPECT_EQ(sol->size(), (platform::Size{0, 0}));
            const auto& corps = sol->physicsBody();
            ASSERT_TRUE(corps);
            EXPECT_NEAR(corps->size().width, c.largeur_, 1e-4);
            EXPECT_NEAR(corps->size().height, c.hauteur, 1e-3);
            // A floor is a fixed body: not dynamic, no gravity, no rotation, no bounce. It shares
            // category and collision mask 1 with the tokens, so falling tokens stop on it, and its
            // contact test mask is 0.
            EXPECT_FALSE(corps->isDynamic());
            EXPECT_FALSE(corps->affectedByGravity());
            EXPECT_FALSE(corps->allowsRotation());
            EXPECT_EQ(corps->restitution(), 0);
            EXPECT_EQ(corps->categoryBitMask(), 1u);
            EXPECT_EQ(corps->collisionBitMask(), 1u);
            EXPECT_EQ(corps->contactTestBitMask(), 0u);
        }
    }
}

TEST_F(Tokens, TokenNodesHangAtTheTopOfTheirColumn) {
    struct Case {
        int longueur, largeur;
        double x1, x7, y, echelle;
    } cases[] = {
        {480, 320, 27.2, 292.8, 374.4, 1.2927},
        {1024, 768, 70.08, 700.8, 837.8, 3.00736},
        {568, 320, 29.2, 291.2, 420.8, 1.269695},           // ClasseEcran1 40
        {667, 375, 34.21875, 341.25, 495.875, 1.4799081},  // ClasseEcran2 46.875
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto s = Scene<scene::Jeu>(c.longueur, c.largeur);
        // Expected mass by row, from 100 for row 1 down to 10 for row 6.
        const double masses[6] = {100, 80, 60, 40, 20, 10};
        for (int r = 1; r <= 6; ++r) {
            // Only columns 1 and 7, the two outer columns, are shown, with every row in each.
            s->AfficheJeton(1, r);
            s->AfficheJeton(7, r);
            for (int col : {1, 7}) {
                const auto& j = s->Jeton(col, r);
                ASSERT_TRUE(j);
                EXPECT_EQ(j->name(), "Jeton" + std::to_string(10 * col + r));
                EXPECT_NEAR(j->position().x, col == 1 ? c.x1 : c.x7, 1e-3);
                EXPECT_NEAR(j->position().y, c.y, 1e-3);  // the same height for every row
                // The scale is the same in every row and both columns, and depends only on the
                // screen size.
                EXPECT_NEAR(j->xScale(), c.echelle, 1e-5);
                EXPECT_EQ(j->zPosition(), 4);
                const auto& corps = j->physicsBody();
                ASSERT_TRUE(corps);
                // Body from the unscaled picture: an eighth of its width, its full height.
                EXPECT_DOUBLE_EQ(corps->size().width, 0.125 * j->size().width);
                EXPECT_DOUBLE_EQ(corps->size().height, j->size().height);
                EXPECT_GT(corps->size().height, 0);
                // Unlike the floors, tokens are dynamic bodies. Gravity stays off until a drop
                // switches it on.
                EXPECT_TRUE(corps->isDynamic());
                EXPECT_FALSE(corps->affectedByGravity());
                EXPECT_FALSE(corps->allowsRotation());
                EXPECT_DOUBLE_EQ(corps->mass(), masses[r - 1]);
                EXPECT_EQ(corps->categoryBitMask(), 1u);
                EXPECT_EQ(corps->collisionBitMask(), 1u);
                EXPECT_EQ(corps->contactTestBitMask(), 0u);
            }
        }
    }
}

TEST_F(Tokens, TextureFollowsTheColourToPlay) {
    auto s = Scene<scene::JeuDouble>(667, 375);
    // Colour 1 gives the yellow texture. 2, and the other values tried here (0 and 7), give the
    // red one.
    for (auto [couleur, image] : {std::pair{1, "JetonJaune.png"}, {2, "JetonRouge.png"},
                                  {0, "JetonRouge.png"}, {7, "JetonRouge.png"}}) {
        s->grille.CouleurJeu = couleur;
        // The same cell is shown again each time, and Jeton(3, 2) must carry the texture of the
        // latest colour.
        s->AfficheJeton(3, 2);
        EXPECT_EQ(s->Jeton(3, 2)->imageName(), image) << couleur;
    }
}

TEST_F(Tokens, RemovingIsHarmlessAndKeepsTheProperty) {
    auto s = Scene<scene::Jeu>(667, 375);
    // Removing a cell that was never shown must do nothing.
    s->EnleveJeton(2, 2);  // never created
    s->AfficheJeton(2, 2);
    auto j = s->Jeton(2, 2);
    // A second removal of the same cell must also be harmless.
    s->EnleveJeton(2, 2);
    s->EnleveJeton(2, 2);
    EXPECT_EQ(j->parent(), nullptr);
    // Removing only detaches the node from its parent; Jeton(2, 2) still returns the same node.
    EXPECT_EQ(s->Jeton(2, 2), j);
}

TEST_F(Tokens, PreviewAndClearingFollowTheFillCount) {
    struct Case {
        int32_t h;
        int rangee;  // row of the preview, 0 for none
    } cases[] = {{0, 1}, {3, 4}, {5, 6}, {6, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        auto s = Scene<scene::Jeu>(667, 375);
        // HauteurColonne returns a reference, so the test sets the count directly.
        s->HauteurColonne(3) = c.h;
        // avant is taken before the preview, and the child count must be back to it after
        // clearing.
        const size_t avant = s->children().size();
        s->AfficheJetonColonne(3);
        if (c.rangee == 0) {
            EXPECT_EQ(s->children().size(), avant) << c.h;
            s->EffaceJeton();
            EXPECT_EQ(s->children().size(), avant) << c.h;
            continue;
        }
        const auto j = s->Jeton(3, c.rangee);
        ASSERT_TRUE(j) << c.h;
        EXPECT_EQ(SurScene(*s, j), 1);
        s->EffaceJeton();
        EXPECT_EQ(SurScene(*s, j), 0) << c.h;
        EXPECT_EQ(s->children().size(), avant);
    }
}

TEST_F(Tokens, PreviewTwiceLeavesOneNodeAndClearingSparesCommittedTokens) {
    auto s = Scene<scene::Jeu>(667, 375);
    s->HauteurColonne(5) = 2;
    s->AfficheJetonColonne(5);
    const auto premier = s->Jeton(5, 3);
    // A second preview detaches the first node and shows a new one in the same cell, so the scene
    // never holds two previews.
    s->AfficheJetonColonne(5);
    EXPECT_EQ(SurScene(*s, premier), 0);
    EXPECT_EQ(SurScene(*s, s->Jeton(5, 3)), 1);

    // Committed: the count grows first, so the clearing aims at the cell above.
    s->HauteurColonne(5) = 3;
    // The drop happens after the count has become 3. EffaceJeton now looks at row 4, so the
    // committed token at (5, 3) stays on the scene.
    s->TombeJetonColonne(5);
    // A new preview in column 2 goes at row 1, and clearing removes only that one.
    s->AfficheJetonColonne(2);
    s->EffaceJeton();
    EXPECT_EQ(SurScene(*s, s->Jeton(5, 3)), 1);
    EXPECT_EQ(SurScene(*s, s->Jeton(2, 1)), 0);
}

TEST_F(Tokens, DropStartReleasesTheTokenOfTheCellJustFilled) {
    struct Case {
        int colonne, rangee;
        int32_t etatChute;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {4, 3, 0}, {4, 4, 1}, {6, 5, 1}, {7, 6, 1}};
    for (bool online : {false, true}) {
        for (const auto& c : cases) {
            std::shared_ptr<GameScene> s;
            if (online)
                s = Scene<scene::JeuOnline>(667, 375);
            else
                s = Scene<scene::Jeu>(667, 375);
            // the token below, released earlier
            if (c.rangee > 1) s->AfficheJeton(c.colonne, c.rangee - 1);
            // The count is set to rangee − 1 so the preview lands at row rangee. It is then raised
            // to rangee, as a move does, before the drop.
            s->HauteurColonne(c.colonne) = c.rangee - 1;
            s->AfficheJetonColonne(c.colonne);
            s->HauteurColonne(c.colonne) = c.rangee;
            // NombreJetons starts at 9 so that 10 proves exactly one increment. CodeEnvoi is reset
            // so that only the online scene sets it, to the column number.
            s->grille.NombreJetons = 9;
            s->CodeEnvoi = 0;
            s->TombeJetonColonne(c.colonne);

            SCOPED_TRACE(std::to_string(c.colonne) + "," + std::to_string(c.rangee));
            EXPECT_EQ(s->grille.NombreJetons, 10);
            EXPECT_EQ(s->CodeEnvoi, online ? c.colonne : 0);
            const auto& corps = s->Jeton(c.colonne, c.rangee)->physicsBody();
            EXPECT_TRUE(corps->affectedByGravity());
            // Released tokens get gravity and a restitution of 0.25.
            EXPECT_DOUBLE_EQ(corps->restitution(), 0.25);
            EXPECT_EQ(s->EtatChute, c.etatChute);
            // For a second-row drop, the token below keeps zero restitution in column 1 but not in
            // the other columns tried.
            if (c.rangee == 2) {
                const double dessous = s->Jeton(c.colonne, 1)->physicsBody()->restitution();
                if (c.colonne == 1)
                    EXPECT_EQ(dessous, 0);
                else
                    EXPECT_NE(dessous, 0);
            }
        }
    }
}

TEST_F(Tokens, DropStartOutsideTheBoardOnlyCounts) {
    auto s = Scene<scene::JeuOnline>(667, 375);
    s->AfficheJetonColonne(3);
    // Counts 0 and 7 leave 1 to 6. The drop still counts and sends the column, but no token is
    // released and EtatChute stays 0.
    for (int32_t h : {0, 7}) {
        s->HauteurColonne(3) = h;
        s->EtatChute = 0;
        s->TombeJetonColonne(3);
        EXPECT_EQ(s->CodeEnvoi, 3);
        EXPECT_EQ(s->EtatChute, 0);
        EXPECT_FALSE(s->Jeton(3, 1)->physicsBody()->affectedByGravity());
    }
    // Two calls, two counts: NombreJetons ends at 2.
    EXPECT_EQ(s->grille.NombreJetons, 2);
}

TEST_F(Tokens, AReleasedTokenComesToRestOnItsFloor) {
    auto s = Scene<scene::Jeu>(480, 320);
    // The scene is shown in a view so that frames run its physics.
    platform::View vue({320, 480});
    vue.presentScene(s);
    s->AfficheJetonColonne(4);
    s->HauteurColonne(4) = 1;
    s->TombeJetonColonne(4);
    // 180 frames of 1/60 s give three seconds of simulated time, enough for the token to come to
    // rest.
    for (int i = 0; i < 180; ++i) vue.frame(1.0 / 60);
    const auto& j = s->Jeton(4, 1);
    const double sommetSol = 2.395 * 44.8;
    // At rest, the token's centre is half its scaled height above the floor's top, so its bottom
    // lies on the floor. The 1 point tolerance allows for physics settling.
    EXPECT_NEAR(j->position().y, sommetSol + 0.5 * j->size().height * j->yScale(), 1.0);
    // The token falls straight down and stays on its floor's x.
    EXPECT_NEAR(j->position().x, s->Ground(4)->position().x, 1e-3);
}

// A stored size of 0 x 0 gives zero units: nothing may fail, and what has no size has no body.
TEST_F(Tokens, AZeroScreenBuildsWithoutBodies) {
    // 0 x 0 is stored at first start, so every unit derived from it is zero.
    auto s = Scene<scene::Jeu>(0, 0);
    EXPECT_EQ(s->unites.UniteColonne, 0);
    // A floor with no size gets no physics body.
    for (int c = 1; c <= 7; ++c) EXPECT_FALSE(s->Ground(c)->physicsBody());
    s->AfficheJetonColonne(1);
    ASSERT_TRUE(s->Jeton(1, 1));
    // The token node is still made, but without a body.
    EXPECT_FALSE(s->Jeton(1, 1)->physicsBody());
    s->HauteurColonne(1) = 1;
    // The drop still counts the token even though there is no body to release.
    s->TombeJetonColonne(1);
    EXPECT_EQ(s->grille.NombreJetons, 1);
    // Font sizes scale with the units, so they are zero too.
    EXPECT_EQ(s->LabelScore->fontSize(), 0);
    EXPECT_EQ(s->LabelJeu->fontSize(), 0);
}

}  // namespace
