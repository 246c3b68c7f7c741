#include "server/Photo.h"

#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace server {

namespace {

struct Pixels {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<Pixels> decode(std::string_view png, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = "the photo is not a PNG image";
        return std::nullopt;
    }
    // The header is checked before any pixel memory is taken.
    if (image.width == 0 || image.height == 0 || image.width > limits::kDecodeSide ||
        image.height > limits::kDecodeSide ||
        static_cast<unsigned long>(image.width) * image.height > limits::kDecodePixels) {
        png_image_free(&image);
        error = "the photo has too many pixels";
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Pixels out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        error = "the photo does not decode";
        return std::nullopt;
    }
    return out;
}

// Area average into `width` x `height` (no larger than the source), weighted by alpha so that
// transparent pixels lend no colour to their neighbours.
Pixels shrink(const Pixels& from, unsigned width, unsigned height) {
    Pixels to;
    to.width = width;
    to.height = height;
    to.rgba.resize(std::size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned y0 = y * from.height / height;
        const unsigned y1 = std::max(y0 + 1, (y + 1) * from.height / height);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned x0 = x * from.width / width;
            const unsigned x1 = std::max(x0 + 1, (x + 1) * from.width / width);
            std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (unsigned sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = &from.rgba[(std::size_t(sy) * from.width + x0) * 4];
                for (unsigned sx = x0; sx < x1; ++sx, p += 4, ++n) {
                    r += std::uint64_t(p[0]) * p[3];
                    g += std::uint64_t(p[1]) * p[3];
                    b += std::uint64_t(p[2]) * p[3];
                    a += p[3];
                }
            }
            std::uint8_t* q = &to.rgba[(std::size_t(y) * width + x) * 4];
            q[0] = a ? std::uint8_t(r / a) : 0;
            q[1] = a ? std::uint8_t(g / a) : 0;
            q[2] = a ? std::uint8_t(b / a) : 0;
            q[3] = std::uint8_t(a / n);
        }
    }
    return to;
}

std::optional<std::string> encode(const Pixels& pixels) {
    const bool opaque = [&] {
        for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) {
            if (pixels.rgba[i] != 255) return false;
        }
        return true;
    }();
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* source = pixels.rgba.data();
    if (opaque) {
        rgb.reserve(pixels.rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
            rgb.insert(rgb.end(), &pixels.rgba[i], &pixels.rgba[i] + 3);
        }
        source = rgb.data();
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = pixels.width;
    image.height = pixels.height;
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

}  // namespace

std::optional<std::string> reencodePhoto(std::string_view png, std::string& error) {
    auto pixels = decode(png, error);
    if (!pixels) return std::nullopt;
    // Within the side first; then, while the file is too large, three quarters of the size.
    const unsigned longest = std::max(pixels->width, pixels->height);
    double scale = std::min(1.0, double(limits::kPhotoSide) / longest);
    for (;;) {
        const unsigned width = std::max(1u, unsigned(pixels->width * scale));
        const unsigned height = std::max(1u, unsigned(pixels->height * scale));
        auto encoded = width == pixels->width && height == pixels->height
                           ? encode(*pixels)
                           : encode(shrink(*pixels, width, height));
        if (!encoded) break;
        if (encoded->size() <= limits::kStoredPhoto) return encoded;
        if (std::max(width, height) <= 1) break;
        scale *= 0.75;
    }
    error = "the photo cannot be stored";
    return std::nullopt;
}

std::string photoDigest(std::string_view upload) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(upload.data(), upload.size(), digest, &size, EVP_sha256(), nullptr)) return "";
    return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace server
