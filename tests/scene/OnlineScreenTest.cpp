// The online screen: players' photos or default pictures, names, leaderboard scores, discs.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "SceneFixture.h"

namespace {

using namespace scenetest;

class OnlineScreen : public DataFolderTest {
protected:
    // Writes a PNG largeur pixels wide and 4 high into the data folder with libpng's simplified
    // API, setting every byte to 128, alpha included. The ASSERT only ends this helper, not the
    // calling test.
    void Photo(const char* nom, int largeur) {
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        img.width = static_cast<png_uint_32>(largeur);
        img.height = 4;
        img.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> px(static_cast<size_t>(largeur) * 4 * 4, 128);
        const std::string chemin = (dossier / nom).string();
        ASSERT_TRUE(png_image_write_to_file(&img, chemin.c_str(), 0, px.data(), 0, nullptr));
    }
    // Stores both online player records through a Store opened for a 480x320 screen, passing 3 and
    // 4 as the fixed second arguments.
    void Entrees(int32_t flag1, int64_t score1, const std::string& nom1, int32_t flag2,
                 int64_t score2, const std::string& nom2) {
        store::Store base = Base(480, 320);
        base.MAJMultijoueurOnline1(flag1, 3, score1, nom1);
        base.MAJMultijoueurOnline2(flag2, 4, score2, nom2);
    }
};

// A photo is used only when its file exists and the player's flag is 1. A 640-wide photo is scaled
// by 0.075 * Echelle and a 500-wide one by 0.15 * Echelle, which is the default picture's scale;
// Echelle is 0.93 on 480x320.
TEST_F(OnlineScreen, PhotosAreShownOnlyWithTheirFlagAndScaledByWidth) {
    struct Case {
        int largeur;  // 0: no file
        int32_t flag;
        const char* defaut;  // expected default picture, or "" for the photo
        double echelle;
    } cases[] = {
        {640, 1, "", 0.075 * 0.93},
        {500, 1, "", 0.15 * 0.93},
        {640, 0, "PersonneJ.png", 0.15 * 0.93},
        {0, 1, "PersonneJ.png", 0.15 * 0.93},
    };
    for (const auto& c : cases) {
        // Rebuilds the fixture for each case so that a photo written by the previous case is gone.
        TearDown();
        SetUp();
        Entrees(c.flag, 10, "Moi", 0, 0, "Toi");
        if (c.largeur) Photo("PhotoMe.png", c.largeur);
        auto s = Scene<scene::JeuOnline>(480, 320);
        SCOPED_TRACE(std::to_string(c.largeur) + " flag " + std::to_string(c.flag));
        // PhotoMeExiste follows only whether the file exists; the flag plays no part in it.
        EXPECT_EQ(s->PhotoMeExiste, c.largeur ? 1 : 0);
        EXPECT_EQ(s->PhotoJoueur->imageName(), c.defaut);
        // An empty defaut means the photo itself is expected, so its image must carry the file's
        // width.
        if (!*c.defaut) {
            ASSERT_TRUE(s->PhotoJoueur->image());
            EXPECT_EQ(s->PhotoJoueur->image()->width, c.largeur);
        }
        EXPECT_NEAR(s->PhotoJoueur->xScale(), c.echelle, 1e-6);
        EXPECT_NEAR(s->PhotoJoueur->position().x, 20, 1e-4);
    }
}

// The screen class terms of both scales: a photo's and a default picture's.
TEST_F(OnlineScreen, PictureScalesTakeTheirScreenClassTerms) {
    // Example on 736x414: the photo gets 0.075 * 1.426 - 0.001 * 51.75 = 0.0552, while the default
    // picture gets 0.15 * 1.426 + 0.0005 * 51.75 = 0.239775.
    struct Case {
        int longueur, largeur;
        double photo, defaut;
    } cases[] = {
        {568, 320, 0.075 * 1.1005 + 0.0005 * 40, 0.15 * 1.1005 + 0.0005 * 40},
        {736, 414, 0.075 * 1.426 - 0.001 * 51.75, 0.15 * 1.426 + 0.0005 * 51.75},
        {1024, 768, 0.075 * 1.984 - 0.00002 * 96, 0.15 * 1.984 + 0.00005 * 96},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Base(c.longueur, c.largeur).MAJMultijoueurOnline1(1, 3, 10, "Moi");
        Photo("PhotoMe.png", 640);
        auto s = Scene<scene::JeuOnline>(c.longueur, c.largeur);
        EXPECT_NEAR(s->PhotoJoueur->xScale(), c.photo, 1e-6) << c.largeur;
        EXPECT_NEAR(s->PhotoAdversaire->xScale(), c.defaut, 1e-6) << c.largeur;
    }
}

// The opponent's record reloaded during the game: one photo scale whatever the photo's
// width, and the default picture without the fourth class term.
TEST_F(OnlineScreen, TheOpponentsPictureOnAReloadTakesTheReloadScales) {
    // The scene is built with flag2 set to 0. The record is then rewritten and
    // ReceptionMAJAdversaire reloads it, so the reload path alone sets the picture, its scale and
    // the rank label.
    struct Case {
        int longueur, largeur;
        int32_t flag2;
        double echelle;
    } cases[] = {
        {736, 414, 1, 0.15 * 1.426 - 0.001 * 51.75},
        {1024, 768, 1, 0.15 * 1.984 - 0.0001 * 96},
        {736, 414, 0, 0.15 * 1.426 + 0.0005 * 51.75},
        {1024, 768, 0, 0.15 * 1.984},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(std::to_string(c.largeur) + " flag2 " + std::to_string(c.flag2));
        Base(c.longueur, c.largeur).MAJMultijoueurOnline2(0, 0, 0, "Toi");
        Photo("PhotoAdversaire.png", 640);
        auto s = Scene<scene::JeuOnline>(c.longueur, c.largeur);
        Base(c.longueur, c.largeur).MAJMultijoueurOnline2(c.flag2, 4, 12, "Toi");
        s->ReceptionMAJAdversaire();
        EXPECT_EQ(s->PhotoAdversaire->imageName(), c.flag2 ? "" : "PersonneR.png");
        EXPECT_NEAR(s->PhotoAdversaire->xScale(), c.echelle, 1e-6);
        EXPECT_EQ(s->LabelRank2->text(), "12");
    }
}

// The file starts with the PNG signature but cannot be decoded. PhotoAdversaireExiste is still 1,
// yet the default picture is shown at 0.15 * 0.93 = 0.1395.
TEST_F(OnlineScreen, AnUnreadablePhotoGivesTheDefaultPicture) {
    Entrees(1, 10, "Moi", 1, 10, "Toi");
    std::ofstream(dossier / "PhotoAdversaire.png") << "\x89PNG but not really";
    auto s = Scene<scene::JeuOnline>(480, 320);
    EXPECT_EQ(s->PhotoAdversaireExiste, 1);
    EXPECT_EQ(s->PhotoAdversaire->imageName(), "PersonneR.png");
    EXPECT_NEAR(s->PhotoAdversaire->xScale(), 0.1395, 1e-6);

    // Rebuilding the opponent's picture replaces it on the screen.
    const auto ancienne = s->PhotoAdversaire;
    Photo("PhotoAdversaire.png", 96);
    // Rebuilding detaches the old node from the scene and attaches the new one, so a held pointer
    // to the old picture no longer has a parent.
    s->ConstruitPhotoAdversaire();
    EXPECT_EQ(ancienne->parent(), nullptr);
    EXPECT_EQ(s->PhotoAdversaire->parent(), s.get());
    EXPECT_TRUE(s->PhotoAdversaire->image());
}

// Names are cut to 13 characters, and a score of 0 is shown as "-". The first disc is yellow and
// the second red, and they swap when Parametres Jeton is set to 2.
TEST_F(OnlineScreen, NamesScoresAndDiscs) {
    Entrees(1, 1234, "Twenty characters ok", 1, 0, "Bob");
    auto s = Scene<scene::JeuOnline>(480, 320);
    EXPECT_EQ(s->LabelNom1->text(), "Twenty charac");
    EXPECT_EQ(s->LabelNom2->text(), "Bob");
    EXPECT_EQ(s->LabelRank1->text(), "1234");
    EXPECT_EQ(s->LabelRank2->text(), "-");
    EXPECT_EQ(s->LabelPoint1->text(), "");
    EXPECT_EQ(s->LabelScore2->text(), "Score");
    EXPECT_EQ(s->LabelVs->text(), "Vs");
    const platform::Color jaune{0.9, 0.9, 0, 1}, rouge{0.9, 0, 0, 1};
    EXPECT_EQ(s->MaskPoint1->fillColor(), jaune);
    EXPECT_EQ(s->MaskPoint2->fillColor(), rouge);
    EXPECT_EQ(s->MaskPoint1->lineWidth(), 2);
    EXPECT_EQ(s->MaskPoint1->zPosition(), 1);
    EXPECT_NEAR(s->MaskPoint2->path().elements()[1].point.x, 300, 1e-4);

    Reglages([](store::Parametres& p) { p.Jeton = 2; });
    auto rouges = Scene<scene::JeuOnline>(480, 320);
    EXPECT_EQ(rouges->MaskPoint1->fillColor(), rouge);
    EXPECT_EQ(rouges->MaskPoint2->fillColor(), jaune);
}

}  // namespace
