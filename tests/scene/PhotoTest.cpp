#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>

#include "scene/Photo.h"

namespace {

namespace fs = std::filesystem;

class PhotoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("xalvor-photo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string writePng(const std::string& name, int w, int h, bool noise = false) {
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        img.width = static_cast<png_uint_32>(w);
        img.height = static_cast<png_uint_32>(h);
        img.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 200);
        if (noise) {
            std::mt19937 gen(7);
            for (auto& b : px) b = static_cast<unsigned char>(gen());
        }
        const std::string path = (dir / name).string();
        EXPECT_TRUE(png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr));
        return path;
    }

    fs::path dir;
};

TEST_F(PhotoFiles, DecodesAPngWithinBounds) {
    auto photo = scene::ChargePhoto(writePng("ok.png", 640, 3));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 640);
    EXPECT_EQ(photo->height, 3);
    EXPECT_EQ(photo->rgba.size(), 640u * 3u * 4u);
}

TEST_F(PhotoFiles, RefusesWhatCannotOrMustNotBeDecoded) {
    EXPECT_FALSE(scene::ChargePhoto((dir / "missing.png").string()));
    {
        std::ofstream(dir / "junk.png") << "not a picture at all";
        EXPECT_FALSE(scene::ChargePhoto((dir / "junk.png").string()));
    }
    {
        std::ofstream(dir / "empty.png");
        EXPECT_FALSE(scene::ChargePhoto((dir / "empty.png").string()));
    }
    // A truncated PNG: header fine, pixels cut off.
    const auto whole = writePng("whole.png", 64, 64, true);
    fs::resize_file(whole, fs::file_size(whole) / 2);
    EXPECT_FALSE(scene::ChargePhoto(whole));
    // Too wide, too high: refused from the header alone.
    EXPECT_FALSE(scene::ChargePhoto(writePng("wide.png", 4097, 1)));
    EXPECT_FALSE(scene::ChargePhoto(writePng("high.png", 1, 4097)));
    EXPECT_TRUE(scene::ChargePhoto(writePng("edge.png", 4096, 1)));
    // Over 4 MiB on disk.
    const auto big = writePng("big.png", 1100, 1100, true);
    ASSERT_GT(fs::file_size(big), scene::kPhotoOctetsMax);
    EXPECT_FALSE(scene::ChargePhoto(big));
    // Special files in a photo's place are refused at once, without blocking or growing.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(scene::ChargePhoto((dir / "fifo.png").string()));
    fs::create_symlink("/dev/zero", dir / "zero.png");
    EXPECT_FALSE(scene::ChargePhoto((dir / "zero.png").string()));
}

TEST(NomCoupe, CutsAtThirteenUnitsWithoutSplittingACharacter) {
    struct Case {
        std::string nom, attendu;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair
    const Case cases[] = {
        {"", ""},
        {"Thirteen char", "Thirteen char"},
        {"Twenty characters ok", "Twenty charac"},
        // the 13th unit is the first half of a pair: the pair stays whole (14 units)
        {"abcdefghijkl" + emoji + "xyz", "abcdefghijkl" + emoji},
        // a combining accent after the 13th letter stays with it
        {"abcdefghijklm\xCC\x81nop", "abcdefghijklm\xCC\x81"},
        // a flag (two regional indicators, four units) that starts at unit 12
        {"abcdefghijk\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7z",
         "abcdefghijk\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(scene::CoupeNom(c.nom), c.attendu) << c.nom;
}

}  // namespace
