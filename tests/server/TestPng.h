#pragma once
// PNG pictures for the tests, made and measured through libpng.

#include <png.h>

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

}  // namespace servertest
