#pragma once
// PNG pictures for the tests, made and measured through libpng.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace servertest {

/// A `width` x `height` RGBA PNG: seeded noise (which barely compresses) or one flat colour.
inline std::string makePng(unsigned width, unsigned height, bool noise = true) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 200);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = i % 4 == 3 ? 255 : noise ? std::uint8_t(random()) : 90;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return "";
    out.resize(size);
    return out;
}

/// Width and height of a PNG; zeros when it does not read.
inline std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {0, 0};
    const std::pair<unsigned, unsigned> size{image.width, image.height};
    png_image_free(&image);
    return size;
}

/// An 8x8 grey RGB PNG with `chunks` (each a type and its data) between its IHDR and IDAT; a
/// chunk's length field claims `claimed` bytes when that is not zero (its CRC then left out).
inline std::string pngOfChunks(const std::vector<std::pair<std::string, std::string>>& chunks,
                               std::uint32_t claimed = 0) {
    const auto be32 = [](std::string& s, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += char(v >> shift);
    };
    const auto chunk = [&](std::string& s, const std::string& type, const std::string& data) {
        be32(s, std::uint32_t(data.size()));
        const std::string body = type + data;
        s += body;
        be32(s, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", std::string("\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0", 13));
    for (const auto& [type, data] : chunks) {
        if (claimed == 0) {
            chunk(png, type, data);
        } else {
            be32(png, claimed);
            png += type + data;
        }
    }
    std::string rows(8 * (1 + 8 * 3), '\x80');
    for (std::size_t y = 0; y < 8; ++y) rows[y * 25] = 0;  // no filter
    std::string idat(compressBound(uLong(rows.size())), '\0');
    uLongf size = uLongf(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    idat.resize(size);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace servertest
