// The game screens as built: node places, scales, z, fonts and texts, creation order, panels.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "SceneFixture.h"
#include "platform/core/LabelNode.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"

namespace {

using namespace scenetest;
using platform::LabelNode;
using platform::Path;
using platform::ShapeNode;
using platform::SpriteNode;
using scene::GameScene;
using scene::Mode;

// Fixture for the screen tests, adding Build on top of DataFolderTest. Scene<T> writes the
// database only when its file is missing, so the first size built in a folder stays stored for
// every later scene there. Tests that change screen size therefore call TearDown and then SetUp to
// start again from an empty folder.
class Screen : public DataFolderTest {
protected:
    // Maps a Mode to the matching GameScene subclass and returns it as the base type, so one test
    // body can check all three modes. longueur is the long side and largeur the short side, passed
    // on unchanged to the fixture's Scene.
    std::shared_ptr<GameScene> Build(Mode m, int longueur, int largeur) {
        switch (m) {
            case Mode::Jeu: return Scene<scene::Jeu>(longueur, largeur);
            case Mode::JeuDouble: return Scene<scene::JeuDouble>(longueur, largeur);
            case Mode::JeuOnline: return Scene<scene::JeuOnline>(longueur, largeur);
        }
        // Reached only if m is none of the three enumerators; every call in this file passes one
        // of them.
        return nullptr;
    }
};

// One expected node on one screen. mode, longueur and largeur pick the scene to build, and nom is
// the child looked up by name. x, y, taille and z are the values that node must show.
struct NodeRow {
    Mode mode;
    int longueur, largeur;
    const char* nom;
    double x, y;
    double taille;  // scale of a sprite, font size of a label
    double z;
    // Labels compare their text against texte even when it is empty, so "" on a label row means
    // the label must have no text. Only sprite rows treat "" as "skip the image check".
    const char* texte;  // label text or sprite image ("" to skip)
};

// 480 x 320: no class weight; 1024 x 768: ClasseEcran4 = 96.
const NodeRow kRows[] = {
    {Mode::Jeu, 480, 320, "Plateau", 160, 240, 0.837, 5, "Plateau.png"},
    {Mode::Jeu, 480, 320, "PhotoJoueur", 20, 432.64, 0.1395, 0, "PersonneJ.png"},
    {Mode::Jeu, 480, 320, "PhotoAdversaire", 220, 432.64, 0.1395, 0, "PersonneR.png"},
    {Mode::Jeu, 480, 320, "ImageCoupeRound", 146, 446.08, 0.02325, 10, "Manche.png"},
    {Mode::Jeu, 480, 320, "LabelCoupeRound", 157, 437.12, 19.6, 10, ": 2"},
    {Mode::Jeu, 480, 320, "LabelNom1", 46, 434.88, 16.8, 10, "You"},
    {Mode::Jeu, 480, 320, "LabelNom2", 246, 434.88, 16.8, 10, "CPU"},
    {Mode::Jeu, 480, 320, "LabelDifficulte", 246, 419.2, 14, 10, "Easy"},
    {Mode::Jeu, 480, 320, "LabelScore", 160, 405.76, 25.2, 15, "0 : 0"},
    {Mode::Jeu, 480, 320, "LabelJeu", 160, 67.52, 11.2, 15, " "},
    {Mode::Jeu, 480, 320, "LabelRound", 160, 29.44, 19.6, 25, "1 Player"},
    {Mode::Jeu, 480, 320, "LabelTimer", 275.52, 60.8, 17.5, 25, "Timer"},
    {Mode::Jeu, 1024, 768, "Plateau", 384, 512, 1.9776, 5, ""},
    {Mode::Jeu, 1024, 768, "PhotoJoueur", 48, 943.14, 0.2736, 0, ""},
    {Mode::Jeu, 1024, 768, "PhotoAdversaire", 504, 943.14, 0.2736, 0, ""},
    {Mode::Jeu, 1024, 768, "ImageCoupeRound", 360, 967.08, 0.0448, 10, ""},
    {Mode::Jeu, 1024, 768, "LabelCoupeRound", 381.6, 951.76, 37, 10, ": 2"},
    {Mode::Jeu, 1024, 768, "LabelNom1", 100.8, 947.93, 42, 10, "You"},
    {Mode::Jeu, 1024, 768, "LabelNom2", 556.8, 947.93, 42, 10, "CPU"},
    {Mode::Jeu, 1024, 768, "LabelDifficulte", 556.8, 914.4, 35, 10, "Easy"},
    {Mode::Jeu, 1024, 768, "LabelScore", 384, 895.26, 51, 15, "0 : 0"},
    {Mode::Jeu, 1024, 768, "LabelJeu", 384, 114.37, 28, 15, " "},
    {Mode::Jeu, 1024, 768, "LabelRound", 384, 44.94, 49, 25, "1 Player"},
    {Mode::Jeu, 1024, 768, "LabelTimer", 662.42, 104.8, 43.75, 25, "Timer"},
    {Mode::JeuDouble, 480, 320, "LabelCoupeRound", 160, 437.12, 28, 10, "Vs"},
    {Mode::JeuDouble, 480, 320, "LabelNom1", 46, 434.88, 11.2, 10, "Player 1"},
    {Mode::JeuDouble, 480, 320, "LabelNom2", 246, 434.88, 11.2, 10, "Player 2"},
    {Mode::JeuDouble, 480, 320, "LabelRound", 160, 29.44, 19.6, 25, "2 Players"},
    {Mode::JeuDouble, 1024, 768, "LabelCoupeRound", 384, 951.76, 58, 10, "Vs"},
    {Mode::JeuDouble, 1024, 768, "LabelNom1", 100.8, 947.93, 28, 10, "Player 1"},
    {Mode::JeuOnline, 480, 320, "PhotoJoueur", 20, 432.64, 0.1395, 0, "PersonneJ.png"},
    {Mode::JeuOnline, 480, 320, "LabelNom1", 40, 441.6, 11.2, 10, ""},
    {Mode::JeuOnline, 480, 320, "LabelNom2", 240, 441.6, 11.2, 10, "..."},
    {Mode::JeuOnline, 480, 320, "LabelPoint1", 100, 419.2, 14, 10, ""},
    {Mode::JeuOnline, 480, 320, "LabelPoint2", 300, 419.2, 14, 10, ""},
    {Mode::JeuOnline, 480, 320, "LabelScore1", 80, 425.92, 11.9, 10, "Score"},
    {Mode::JeuOnline, 480, 320, "LabelRank1", 80, 410.24, 13.3, 10, "-"},
    {Mode::JeuOnline, 480, 320, "LabelVs", 160, 437.12, 22.4, 15, "Vs"},
    {Mode::JeuOnline, 480, 320, "LabelJeu", 160, 76.48, 11.2, 15, " "},
    {Mode::JeuOnline, 480, 320, "LabelJeu2", 160, 63.04, 11.2, 15, " "},
    {Mode::JeuOnline, 480, 320, "LabelRound", 160, 29.44, 21, 25, "Online"},
    {Mode::JeuOnline, 1024, 768, "PhotoAdversaire", 528, 943.14, 0.3024, 0, "PersonneR.png"},
    {Mode::JeuOnline, 1024, 768, "LabelNom1", 96, 962.3, 28, 10, ""},
    {Mode::JeuOnline, 1024, 768, "LabelRank2", 672, 900.04, 28.45, 10, "-"},
    {Mode::JeuOnline, 1024, 768, "LabelVs", 384, 959.92, 36.8, 15, "Vs"},
    {Mode::JeuOnline, 1024, 768, "LabelRound", 384, 44.94, 42.9, 25, "Online"},
    {Mode::JeuOnline, 1024, 768, "LabelTimer", 662.42, 104.8, 41.35, 25, "Timer"},
    // 568 x 320 (ClasseEcran1 = 40) and 736 x 414 (ClasseEcran3 = 51.75) bring in the class
    // terms that the two screens above leave at 0.
    {Mode::Jeu, 568, 320, "Plateau", 160, 284, 0.82245, 5, "Plateau.png"},
    {Mode::Jeu, 568, 320, "PhotoJoueur", 28, 506.48, 0.185075, 0, "PersonneJ.png"},
    {Mode::Jeu, 568, 320, "PhotoAdversaire", 228, 506.48, 0.185075, 0, "PersonneR.png"},
    {Mode::Jeu, 568, 320, "ImageCoupeRound", 146, 502.56, 0.027512, 10, "Manche.png"},
    {Mode::Jeu, 568, 320, "LabelCoupeRound", 157, 491.84, 22.4, 10, ": 2"},
    {Mode::Jeu, 568, 320, "LabelNom1", 58, 501.16, 19.2, 10, "You"},
    {Mode::Jeu, 568, 320, "LabelNom2", 258, 501.16, 19.2, 10, "CPU"},
    {Mode::Jeu, 568, 320, "LabelDifficulte", 210, 458.4, 20, 10, "Easy"},
    {Mode::Jeu, 568, 320, "LabelScore", 160, 454.32, 22.8, 15, "0 : 0"},
    {Mode::Jeu, 568, 320, "LabelJeu", 160, 101.64, 12.8, 15, " "},
    {Mode::Jeu, 568, 320, "LabelRound", 160, 62.08, 14.4, 25, "1 Player"},
    {Mode::Jeu, 568, 320, "LabelTimer", 274.64, 93.6, 16, 25, "Timer"},
    {Mode::JeuDouble, 568, 320, "LabelCoupeRound", 160, 491.84, 32, 10, "Vs"},
    {Mode::JeuDouble, 568, 320, "LabelNom1", 58, 501.16, 10.8, 10, "Player 1"},
    {Mode::JeuDouble, 568, 320, "LabelNom2", 258, 501.16, 10.8, 10, "Player 2"},
    {Mode::JeuOnline, 568, 320, "PhotoJoueur", 28, 498.48, 0.185075, 0, "PersonneJ.png"},
    {Mode::JeuOnline, 568, 320, "PhotoAdversaire", 228, 498.48, 0.185075, 0, "PersonneR.png"},
    {Mode::JeuOnline, 568, 320, "LabelNom1", 6, 527.2, 12.8, 10, ""},
    {Mode::JeuOnline, 568, 320, "LabelNom2", 206, 527.2, 12.8, 10, "..."},
    {Mode::JeuOnline, 568, 320, "LabelPoint2", 300, 466.4, 16, 10, ""},
    {Mode::JeuOnline, 568, 320, "LabelScore1", 114, 494.44, 19.6, 10, "Score"},
    {Mode::JeuOnline, 568, 320, "LabelScore2", 314, 494.44, 19.6, 10, "Score"},
    {Mode::JeuOnline, 568, 320, "LabelRank2", 276, 457.68, 15.2, 10, "-"},
    {Mode::JeuOnline, 568, 320, "LabelVs", 160, 495.84, 35.6, 15, "Vs"},
    {Mode::JeuOnline, 568, 320, "LabelJeu", 160, 112.36, 12.8, 15, " "},
    {Mode::JeuOnline, 568, 320, "LabelJeu2", 160, 96.28, 12.8, 15, " "},
    {Mode::JeuOnline, 568, 320, "LabelRound", 160, 62.08, 16, 25, "Online"},
    {Mode::JeuOnline, 568, 320, "LabelTimer", 274.64, 93.6, 16, 25, "Timer"},
    {Mode::Jeu, 736, 414, "Plateau", 207, 368, 1.060875, 5, "Plateau.png"},
    {Mode::JeuOnline, 736, 414, "LabelVs", 207, 646.71, 32, 15, "Vs"},
};

// Each row builds its own scene, because the size stored at first start decides the whole layout.
TEST_F(Screen, NodesStandWhereTheLayoutPutsThem) {
    for (const NodeRow& row : kRows) {
        // The trace prints the short side first, e.g. "Plateau 320x480 mode N", so a failure names
        // the row that caused it.
        SCOPED_TRACE(std::string(row.nom) + " " + std::to_string(row.largeur) + "x" +
                     std::to_string(row.longueur) + " mode " + std::to_string(int(row.mode)));
        // TearDown deletes the folder and SetUp makes an empty one and clears the event log.
        // Without this pair, the first row's database would fix the size for all later rows,
        // because Scene calls Base only when the database file is absent.
        TearDown();
        SetUp();
        auto s = Build(row.mode, row.longueur, row.largeur);
        auto node = s->childNamed(row.nom);
        ASSERT_TRUE(node);
        // Positions are checked within 1e-3 because the table holds rounded layout results, such
        // as 432.64 for the pictures on 480 x 320.
        EXPECT_NEAR(node->position().x, row.x, 1e-3);
        EXPECT_NEAR(node->position().y, row.y, 1e-3);
        // z is compared exactly, and every node listed must stand unrotated.
        EXPECT_EQ(node->zPosition(), row.z);
        EXPECT_EQ(node->zRotation(), 0);
        // The node kind is decided by cast. A label checks its font size within 1e-4, its exact
        // text, white colour and baseline alignment. Any other node must then be a sprite, or the
        // test stops at the next assertion.
        if (auto label = std::dynamic_pointer_cast<LabelNode>(node)) {
            EXPECT_NEAR(label->fontSize(), row.taille, 1e-4);
            EXPECT_EQ(label->text(), row.texte);
            EXPECT_EQ(label->fontColor(), platform::Color::white());
            EXPECT_EQ(label->verticalAlignment(), LabelNode::VerticalAlignment::Baseline);
        } else {
            auto sprite = std::dynamic_pointer_cast<SpriteNode>(node);
            ASSERT_TRUE(sprite);
            // For sprites taille is the scale. xScale must equal yScale exactly, so pictures are
            // never stretched on one axis.
            EXPECT_NEAR(sprite->xScale(), row.taille, 1e-5);
            EXPECT_EQ(sprite->xScale(), sprite->yScale());
            // An empty C string has '\0' as its first char, so rows with "" skip the image name
            // check. The 1024 x 768 Jeu rows use this.
            if (*row.texte) {
                EXPECT_EQ(sprite->imageName(), row.texte);
            }
        }
    }
}

// Font and horizontal alignment of every label (L left, C centre, R right; A the condensed
// heavy italic, P the engraved capitals).
TEST_F(Screen, LabelsHaveTheirFontAndAlignment) {
    // One mode and its labels, written compactly so all three scenes share one parsing loop.
    struct Case {
        Mode mode;
        const char* noms;  // "Name:FA" entries separated by spaces
    } cases[] = {
        {Mode::Jeu,
         "LabelCoupeRound:AL LabelNom1:PL LabelNom2:PL LabelDifficulte:PL LabelScore:AC "
         "LabelJeu:PC LabelRound:PC LabelTimer:PC"},
        {Mode::JeuDouble,
         "LabelCoupeRound:AC LabelNom1:PL LabelNom2:PL LabelScore:AC LabelJeu:PC LabelRound:PC "
         "LabelTimer:PC"},
        {Mode::JeuOnline,
         "LabelPoint1:AC LabelPoint2:AC LabelNom1:AL LabelNom2:AL LabelScore1:AR LabelScore2:AR "
         "LabelRank1:AR LabelRank2:AR LabelVs:AC LabelScore:AC LabelJeu:PC LabelJeu2:PC "
         "LabelRound:PC LabelTimer:PC"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // Every case uses 568 x 320 and starts from a fresh folder, so each mode reads the same
        // stored size.
        auto s = Build(c.mode, 568, 320);
        // Reading with >> splits noms on spaces, giving one "Name:FA" entry per token.
        std::istringstream entrees(c.noms);
        for (std::string e; entrees >> e;) {
            // The name is everything before the colon, and the last two chars are the codes. For
            // example, "LabelNom1:PL" gives nom "LabelNom1", police 'P' and align 'L'.
            const std::string nom = e.substr(0, e.find(':'));
            const char police = e[e.size() - 2], align = e.back();
            auto label = std::dynamic_pointer_cast<LabelNode>(s->childNamed(nom));
            ASSERT_TRUE(label) << nom;
            // 'A' selects kPoliceAvenir, and every other letter selects kPoliceCopperplate.
            EXPECT_EQ(label->fontName(), police == 'A' ? scene::kPoliceAvenir
                                                       : scene::kPoliceCopperplate)
                << s->className() << " " << nom;
            // 'L' gives Left and 'R' gives Right; any other letter, such as 'C', gives Center.
            const auto attendu = align == 'L'   ? LabelNode::HorizontalAlignment::Left
                                 : align == 'R' ? LabelNode::HorizontalAlignment::Right
                                                : LabelNode::HorizontalAlignment::Center;
            EXPECT_EQ(label->horizontalAlignment(), attendu) << s->className() << " " << nom;
        }
    }
}

// Checks the full list and order of the scene's children, not only which nodes exist.
TEST_F(Screen, NodesAreCreatedInTheOrderOfEachScene) {
    const std::vector<std::string> floors = {"Ground01", "Ground02", "Ground03", "Ground04",
                                             "Ground05", "Ground06", "Ground07"};
    struct Case {
        Mode mode;
        std::vector<std::string> ordre;
    } cases[] = {
        {Mode::Jeu,
         {"Plateau", "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire", "ImageCoupeRound",
          "LabelCoupeRound", "LabelNom1", "LabelNom2", "LabelDifficulte", "LabelScore", "LabelJeu",
          "MaskAdversaire2", "LabelRound", "LabelTimer", "MaskAdversaire3"}},
        {Mode::JeuDouble,
         {"Plateau", "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire", "LabelCoupeRound",
          "LabelNom1", "LabelNom2", "LabelScore", "LabelJeu", "MaskAdversaire2", "LabelRound",
          "LabelTimer", "MaskAdversaire3"}},
        {Mode::JeuOnline,
         {"Plateau", "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire", "MaskPoint1", "MaskPoint2",
          "LabelPoint1", "LabelPoint2", "LabelNom1", "LabelNom2", "LabelScore1", "LabelScore2",
          "LabelRank1", "LabelRank2", "LabelVs", "LabelScore", "LabelJeu", "LabelJeu2",
          "MaskAdversaire2", "LabelRound", "LabelTimer", "MaskAdversaire3"}},
    };
    for (const auto& c : cases) {
        // No fresh folder here. The first Build stores 667 x 375, and the later modes ask for the
        // same size, so they read the same database.
        auto s = Build(c.mode, 667, 375);
        std::vector<std::string> noms;
        for (const auto& n : s->children()) noms.push_back(n->name());
        // Every mode starts with the seven Ground floors, followed by its own nodes. Jeu, for
        // example, expects 7 + 15 = 22 names. Comparing whole vectors also catches an extra or
        // missing child.
        std::vector<std::string> attendu = floors;
        attendu.insert(attendu.end(), c.ordre.begin(), c.ordre.end());
        EXPECT_EQ(noms, attendu) << s->className();
    }
}

TEST_F(Screen, PlayerPicturesFollowThePlayersColour) {
    // Base stores 480 x 320 first so that Reglages can open the same database and change it. Scene
    // then finds the file and does not rebuild it.
    Base(480, 320);
    // Jeton 2 is stored as the player's colour before any scene reads the settings.
    Reglages([](store::Parametres& p) { p.Jeton = 2; });
    for (Mode m : {Mode::Jeu, Mode::JeuDouble, Mode::JeuOnline}) {
        auto s = Build(m, 480, 320);
        // With colour 2 the pictures swap: the player shows PersonneR.png and the opponent shows
        // PersonneJ.png, the reverse of the default rows in kRows. Both CouleurJoueur and the
        // grid's CouleurJeu take the stored 2.
        EXPECT_EQ(s->PhotoJoueur->imageName(), "PersonneR.png");
        EXPECT_EQ(s->PhotoAdversaire->imageName(), "PersonneJ.png");
        EXPECT_EQ(s->CouleurJoueur, 2);
        EXPECT_EQ(s->grille.CouleurJeu, 2);
    }
}

// The status lines' formula (0.8 T - C1 - C2 - C3) is negative on classes 1 to 3; they then
// take 0.8 T and stay readable.
TEST_F(Screen, StatusLinesNeverGetANegativeSize) {
    // One screen size and the font size both status lines must get on it.
    struct Case {
        int longueur, largeur;
        double taille;
    } cases[] = {
        {480, 320, 11.2}, {568, 320, 12.8}, {667, 375, 13.6}, {736, 414, 16}, {1024, 768, 28}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto s = Build(Mode::JeuOnline, c.longueur, c.largeur);
        // LabelJeu and LabelJeu2 must get the same size on every screen.
        EXPECT_NEAR(s->LabelJeu->fontSize(), c.taille, 1e-4) << c.largeur;
        EXPECT_NEAR(s->LabelJeu2->fontSize(), c.taille, 1e-4) << c.largeur;
    }
}

// Arcs of a path whose centre is (x, y), with their radius.
std::vector<double> RayonsAutour(const Path& p, double x, double y) {
    // Collects, in path order, the radius of each Arc element centred within 1e-3 of (x, y). Lines
    // and other element types are ignored.
    std::vector<double> r;
    for (const auto& e : p.elements())
        if (e.type == Path::Element::Type::Arc && std::abs(e.point.x - x) < 1e-3 &&
            std::abs(e.point.y - y) < 1e-3)
            r.push_back(e.radius);
    return r;
}

TEST_F(Screen, PanelsHaveWindowsOverThePicturesAndTheQuitSign) {
    for (Mode m : {Mode::Jeu, Mode::JeuOnline}) {
        TearDown();
        SetUp();
        auto s = Build(m, 1024, 768);
        // The units are read from the built scene, so the expected radius follows the layout
        // instead of restating its numbers.
        const double ur = s->unites.UniteRangee, c4 = s->unites.Classe(4);
        // JeuOnline cuts windows of 0.4 UniteRangee. Jeu makes them smaller by 0.05 of class 4,
        // which is 0.05 × 96 = 4.8 points on 1024 x 768.
        const double rho = m == Mode::JeuOnline ? 0.4 * ur : 0.4 * ur - 0.05 * c4;
        for (const auto& photo : {s->PhotoJoueur, s->PhotoAdversaire}) {
            const auto r = RayonsAutour(s->MaskAdversaire->path(), photo->position().x,
                                        photo->position().y);
            // Each picture has exactly two arcs centred on it; only the first one's radius is
            // compared with rho.
            ASSERT_EQ(r.size(), 2u);
            EXPECT_NEAR(r[0], rho, 1e-3);
        }
        EXPECT_EQ(s->MaskAdversaire->fillColor(), platform::Color::black());
        EXPECT_EQ(s->MaskAdversaire->strokeColor(), platform::Color::white());
        // With even-odd filling, the closed arcs inside the black panel become holes, so the
        // pictures under it show through.
        EXPECT_TRUE(s->MaskAdversaire->evenOddFill());
        // The panel's outline is thinner online, 2.96 against 4.4 points.
        EXPECT_NEAR(s->MaskAdversaire->lineWidth(), m == Mode::JeuOnline ? 2.96 : 4.4, 1e-4);
        EXPECT_EQ(s->MaskAdversaire->zPosition(), 1);
    }
    // The quit disc lies exactly under the quit circle of the bottom panel.
    auto s = Build(Mode::Jeu, 1024, 768);
    const auto& disque = s->MaskAdversaire3->path().elements();
    // The disc's path has exactly three elements, and the second one's point is taken as its
    // centre.
    ASSERT_EQ(disque.size(), 3u);
    const auto centre = disque[1].point;
    // The expected centre is kept as a sum of its terms; 96 matches the class 4 value given for
    // 1024 x 768 above kRows.
    EXPECT_NEAR(centre.x, 96 + 9.58, 1e-3);
    EXPECT_NEAR(centre.y, 33 + 0.8 * 95.8 - 0.2 * 96, 1e-3);
    // Two arcs of the bottom panel share the disc's centre, which places the disc under the
    // panel's quit circle.
    EXPECT_EQ(RayonsAutour(s->MaskAdversaire2->path(), centre.x, centre.y).size(), 2u);
    EXPECT_EQ(s->MaskAdversaire3->strokeColor(), platform::Color::clear());
    // At z 19 the disc draws just below the panel at z 20, and its clear stroke leaves it with no
    // outline.
    EXPECT_EQ(s->MaskAdversaire3->zPosition(), 19);
    EXPECT_EQ(s->MaskAdversaire2->zPosition(), 20);
}

}  // namespace
