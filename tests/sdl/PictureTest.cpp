// JPEG pictures decoded by the game itself: every usual kind shows its colours. (Broken ones
// are refused with one line each: see the screenshot tests.)
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/SafeRw.h"
#include "PictureFiles.h"

namespace fs = std::filesystem;

namespace {

class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("xalvor-pictures-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `bytes` written to a file of that name, then loaded; the problem is kept in problem_.
    SDL_Surface* load(const std::string& name, const std::string& bytes) {
        const fs::path file = dir_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        problem_.clear();
        return platform::sdl::loadPicture(file.string(), problem_);
    }

    fs::path dir_;
    std::string problem_;
};

TEST_F(Picture, EveryUsualJpegKindShowsItsColour) {
    struct Case {
        const char* name;
        std::string jpeg;
        int r, g, b;
    } cases[] = {
        {"colour", testpictures::jpeg(24, 16, JCS_RGB, {200, 40, 20}), 200, 40, 20},
        {"grey", testpictures::jpeg(24, 16, JCS_GRAYSCALE, {90}), 90, 90, 90},
        // Stored inverted, as Adobe writes it: full cyan ink, no other, no black.
        {"CMYK", testpictures::jpeg(24, 16, JCS_CMYK, {0, 255, 255, 255}), 0, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* surface = load(std::string(c.name) + ".jpg", c.jpeg);
        ASSERT_NE(surface, nullptr) << problem_;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->w, 24);
        EXPECT_EQ(rgba->h, 16);
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + 8 * rgba->pitch + 12 * 4;
        EXPECT_NEAR(p[0], c.r, 4);
        EXPECT_NEAR(p[1], c.g, 4);
        EXPECT_NEAR(p[2], c.b, 4);
        EXPECT_EQ(p[3], 255);
        SDL_FreeSurface(rgba);
    }
}

}  // namespace
