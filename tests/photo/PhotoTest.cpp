// Player photos: every PNG kind decodes to the same RGBA, and resampling keeps colours apart
// from transparent pixels.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "photo/Photo.h"

namespace {

// A 2x2 PNG of one pixel value repeated, written by libpng in `format`.
std::string write(png_uint_32 format, const std::vector<std::uint8_t>& pixel,
                  const std::vector<std::uint8_t>& colormap = {}) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 2;
    image.format = format;
    image.colormap_entries = png_uint_32(colormap.size() / 3);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
    std::string out(1024, '\0');
    png_alloc_size_t size = out.size();
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    out.resize(size);
    return out;
}

// An 8x8 interlaced grey PNG through libpng's full interface.
std::string interlaced(std::uint8_t grey) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, 8, 8, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::uint8_t> row(8, grey);
    std::vector<png_bytep> rows(8, row.data());
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PhotoDecode, EveryKindOfPngGivesEightBitRgba) {
    const std::uint16_t half = 0x8000;
    std::vector<std::uint8_t> linearGrey(2);
    std::memcpy(linearGrey.data(), &half, 2);
    struct Case {
        const char* name;
        std::string png;
        std::uint8_t r, g, b, a;
    } cases[] = {
        {"grey", write(PNG_FORMAT_GRAY, {90}), 90, 90, 90, 255},
        {"grey and alpha", write(PNG_FORMAT_GA, {90, 128}), 90, 90, 90, 128},
        {"RGB", write(PNG_FORMAT_RGB, {10, 20, 30}), 10, 20, 30, 255},
        {"RGBA", write(PNG_FORMAT_RGBA, {10, 20, 30, 40}), 10, 20, 30, 40},
        {"palette", write(PNG_FORMAT_RGB_COLORMAP, {1}, {0, 0, 0, 200, 100, 50}), 200, 100, 50, 255},
        // 16 bits in linear light, half intensity: about 188 in sRGB (128 if gamma were lost)
        {"16-bit linear grey", write(PNG_FORMAT_LINEAR_Y, linearGrey), 188, 188, 188, 255},
        {"interlaced", interlaced(77), 77, 77, 77, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto pixels = photo::decodePhoto(c.png, error);
        ASSERT_TRUE(pixels) << error;
        ASSERT_EQ(pixels->rgba.size(), std::size_t(pixels->width) * pixels->height * 4);
        const std::uint8_t* p = pixels->rgba.data();
        EXPECT_NEAR(p[0], c.r, 3);
        EXPECT_NEAR(p[1], c.g, 3);
        EXPECT_NEAR(p[2], c.b, 3);
        EXPECT_EQ(p[3], c.a);
    }
}

TEST(PhotoResize, TransparentPixelsLendNoColourEitherWay) {
    // Opaque red beside transparent blue.
    const photo::Pixels from{2, 1, {255, 0, 0, 255, 0, 0, 255, 0}};
    for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{8u, 4u}}) {
        const auto to = photo::resizePhoto(from, width, height);
        ASSERT_EQ(to.rgba.size(), std::size_t(width) * height * 4);
        for (std::size_t i = 0; i < to.rgba.size(); i += 4) {
            if (to.rgba[i + 3] == 0) continue;
            EXPECT_EQ(to.rgba[i], 255) << width << " " << i;
            EXPECT_EQ(to.rgba[i + 2], 0) << width << " " << i;
        }
        EXPECT_NEAR(to.rgba[3], width == 1 ? 128 : 255, 1);  // half covered, or the red end
    }
}

}  // namespace
