// Player photos: every PNG kind decodes to the same RGBA, a PNG costs what its header says
// whatever data follows its rows, and resampling keeps colours apart from transparent pixels.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "photo/Photo.h"
#include "support/HangGuard.h"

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

void appendChunk(std::string& png, const char* type, const std::string& data) {
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += char(v >> shift & 0xff);
    };
    be32(std::uint32_t(data.size()));
    const std::string body = type + data;
    png += body;
    be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A 16 x 16 black grey PNG whose one IDAT chunk inflates to `megabytes` MiB of zeros: the
// rows, then far more. Made of one raw deflate run of 1 MiB of zeros, self-contained after a
// full flush, repeated, so that it costs a few milliseconds to make.
std::string inflatingPng(int megabytes) {
    const std::string zeros(1 << 20, '\0');
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string block(deflateBound(&z, uLong(zeros.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = uInt(block.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    std::string idat = "\x78\x01";
    uLong adler = adler32(0, nullptr, 0), one = adler32(adler, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
    for (int i = 0; i < megabytes; ++i) {
        idat += block;
        adler = adler32_combine(adler, one, z_off_t(zeros.size()));
    }
    idat += std::string("\x03\x00", 2);  // the last block: empty
    for (int shift = 24; shift >= 0; shift -= 8) idat += char(adler >> shift & 0xff);

    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", std::string("\0\0\0\x10\0\0\0\x10\x08\0\0\0\0", 13));
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
}

TEST(PhotoDecode, APngCostsWhatItsHeaderSaysWhateverFollowsItsRows) {
    // The decoder stops at the last row: it neither inflates nor reads what follows, so the
    // same file cut in the middle of that data decodes all the same.
    const std::string whole = inflatingPng(200);
    ASSERT_LT(whole.size(), 512u * 1024u);
    testsupport::HangGuard guard("decoding a PNG that inflates to 200 MiB", std::chrono::seconds(60));
    for (const auto& [name, png] : {std::pair{"whole", whole}, std::pair{"cut after its rows", whole.substr(0, whole.size() / 2)}}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto pixels = photo::decodePhoto(png, error);
        ASSERT_TRUE(pixels) << error;
        EXPECT_EQ(pixels->width, 16u);
        EXPECT_EQ(pixels->height, 16u);
        for (std::size_t i = 0; i < pixels->rgba.size(); ++i) {
            ASSERT_EQ(pixels->rgba[i], i % 4 == 3 ? 255 : 0) << "at byte " << i;
        }
    }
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
