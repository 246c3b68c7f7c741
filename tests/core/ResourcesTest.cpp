/*
 * Tests image lookup and size reading in an assets folder rebuilt for each test, sound base names
 * with the click player, and command-line option parsing. SetUp writes PNG and JPEG files holding
 * only the header bytes that carry their width and height, plus a file that is not a picture, and
 * points Resources at the folder; TearDown clears the folder setting and deletes it. Sizes are
 * thus read from those headers alone.
 */
#include "platform/core/App.h"
#include "platform/core/Audio.h"
#include "platform/core/Events.h"
#include "platform/core/Resources.h"
#include "platform/core/SpriteNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes running at once out of each
        // other's files.
        dir = fs::temp_directory_path() / ("xalvor-res-" + std::to_string(::getpid()));
        fs::create_directories(dir / "images");
        writePng(dir / "images" / "Menu2.png", 300, 120);
        writeJpeg(dir / "Photo.jpg", 64, 48);
        std::ofstream(dir / "Broken.png") << "not a picture";
        Resources::setAssetsFolder(dir.string());
    }
    void TearDown() override {
        Resources::setAssetsFolder("");
        fs::remove_all(dir);
    }
    // The PNG signature, then the IHDR length 13 and type, then width and height as big-endian
    // 32-bit values at bytes 16 and 20; for 300 wide, bytes 16 to 19 are 0, 0, 1, 44.
    static void writePng(const fs::path& p, unsigned w, unsigned h) {
        unsigned char bytes[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
        }
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<char*>(bytes), sizeof bytes);
    }
    static void writeJpeg(const fs::path& p, unsigned w, unsigned h) {
        // SOI, an APP0 segment to skip, then a baseline start-of-frame.
        unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8,
                                 static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h),
                                 static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w), 1, 1, 0x11, 0};
        // The APP0 length of 4 counts its own two length bytes and two more; the start-of-frame
        // gives precision 8, then height and width as big-endian 16-bit values.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<char*>(bytes), sizeof bytes);
    }
    fs::path dir;
};

TEST_F(ResourcesTest, FindsImagesByBaseNameWhateverTheirType) {
    EXPECT_EQ(Resources::imageSize("Menu2.jpg"), (Size{300, 120}));  // asked as .jpg, found as .png
    EXPECT_EQ(Resources::imageSize("Menu2"), (Size{300, 120}));
    EXPECT_EQ(Resources::imageSize("Photo.png"), (Size{64, 48}));
    auto sprite = SpriteNode::create("Menu2.png");
    EXPECT_EQ(sprite->size(), (Size{300, 120}));
    sprite->setTexture("Photo");  // a new texture keeps the size
    EXPECT_EQ(sprite->size(), (Size{300, 120}));
}

// The folder is set again after writing the new files; the top-level Plateau.png and
// images/Menu2.png win over the larger copies deeper down.
TEST_F(ResourcesTest, TheShallowestFileWinsOverEnlargedCopiesInSubfolders) {
    fs::create_directories(dir / "hd");
    writePng(dir / "hd" / "Plateau.png", 768, 660);
    writePng(dir / "Plateau.png", 384, 330);
    writePng(dir / "images" / "hd" / "Menu2.png", 600, 240);
    Resources::setAssetsFolder(dir.string());
    EXPECT_EQ(Resources::imageSize("Plateau"), (Size{384, 330}));
    EXPECT_EQ(Resources::imageSize("Menu2"), (Size{300, 120}));
}

// Each missing or broken name gives size zero and is reported once on stderr, though asked for
// twice.
TEST_F(ResourcesTest, MissingOrBrokenImagesGiveSizeZeroAndOneMessage) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Resources::imageSize("Nowhere.png"), (Size{}));
    EXPECT_EQ(SpriteNode::create("Nowhere.png")->size(), (Size{}));
    EXPECT_EQ(Resources::imageSize("Broken"), (Size{}));
    EXPECT_EQ(Resources::imageSize("Broken"), (Size{}));
    std::string err = testing::internal::GetCapturedStderr();
    // Counts every place the name occurs in the captured output.
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Nowhere.png"), 1u) << err;
    EXPECT_EQ(count("Broken"), 1u) << err;
}

// soundBaseName drops directories and the extension; the click player stays silent until prepared,
// then plays the base name at its volume and logs it.
TEST(SoundNames, BaseNamesAndTheClickPlayer) {
    EXPECT_EQ(soundBaseName("Chute.mp3"), "Chute");
    EXPECT_EQ(soundBaseName("a/b/Beep13.wav"), "Beep13");
    EXPECT_EQ(soundBaseName("Plain"), "Plain");
    struct Recorder : SoundPlayer {
        std::vector<std::pair<std::string, double>> played;
        void playEffect(const std::string& n, double v) override { played.emplace_back(n, v); }
    };
    auto rec = std::make_shared<Recorder>();
    setSoundPlayer(rec);
    EventLog::instance().clear();
    ClickPlayer click;
    click.play();  // nothing prepared: silent
    click.prepare("SonBouton.mp3");
    click.setVolume(0.5);
    click.play();
    // The recorder is removed before the asserts, so a failed assertion cannot leave it installed
    // for later tests.
    setSoundPlayer(nullptr);
    ASSERT_EQ(rec->played.size(), 1u);
    EXPECT_EQ(rec->played[0], (std::pair<std::string, double>{"SonBouton", 0.5}));
    EXPECT_EQ(EventLog::instance().takeAll(), std::vector<std::string>{"sound:SonBouton"});
}

// Options take their value as the next argument or after =, the size is W x H with decimals
// allowed, and languages are a comma list.
TEST(AppOptionsTest, ParsesEveryOptionAndRefusesBadOnes) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(parseAppOptions({"--headless", "--data", "/tmp/d", "--size", "320.5x480", "--lang", "fr-FR,en",
                                 "--scene", "Jeu", "--seed", "42", "--script=-", "--remind", "--version"},
                                o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.size, (Size{320.5, 480}));
    EXPECT_EQ(o.languages, (std::vector<std::string>{"fr-FR", "en"}));
    EXPECT_EQ(o.scene, "Jeu");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.script, "-");
    EXPECT_TRUE(o.remind);
    EXPECT_TRUE(o.version);

    // Refused: a size without height, with zero width, or not numbers or NaN; a negative seed or
    // one with trailing characters; a missing value; an empty language list or scene; an unknown
    // option; a value after = on a flag.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "320"}, {"--size", "0x480"}, {"--size", "axb"}, {"--size", "nanx3"}, {"--seed", "-1"},
        {"--seed", "12x"}, {"--data"},          {"--lang", ","},   {"--frobnicate"},    {"--scene", ""},
        {"--version=2"},    {"--remind=now"},
    };
    // Fresh options and a cleared error for each case, so each refusal must write its own message.
    for (const auto& args : bad) {
        AppOptions fresh;
        error.clear();
        EXPECT_FALSE(parseAppOptions(args, fresh, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
