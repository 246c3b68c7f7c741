/*
 * Resizes and re-encodes decoded photos. resizePhoto averages areas to shrink and interpolates
 * bilinearly otherwise; both weight colour by alpha so transparent pixels lend no colour.
 * encodePhoto writes PNG through libpng's simplified writer, as RGB when every pixel is opaque.
 * reencodePhoto first fits the photo within kSide, then cuts it to three quarters at a time until
 * it fits kStoredBytes; framedPhoto scales the longest side to exactly kSide, up or down, in one
 * step.
 */
#include "photo/Photo.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace photo {

namespace {

// Area average: every source pixel under the target pixel counts once.
Pixels shrink(const Pixels& from, unsigned width, unsigned height) {
    Pixels to{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (unsigned y = 0; y < height; ++y) {
        // Integer division spreads the source rows: 5 rows onto 2 give spans 0..2 and 2..5. The
        // max keeps each span at least one row.
        const unsigned y0 = y * from.height / height;
        const unsigned y1 = std::max(y0 + 1, (y + 1) * from.height / height);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned x0 = x * from.width / width;
            const unsigned x1 = std::max(x0 + 1, (x + 1) * from.width / width);
            std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (unsigned sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = &from.rgba[(std::size_t(sy) * from.width + x0) * 4];
                for (unsigned sx = x0; sx < x1; ++sx, p += 4, ++n) {
                    // Colour is weighted by alpha and divided by the summed alpha; alpha itself is
                    // a plain mean. An opaque red pixel averaged with a fully transparent one
                    // gives red at alpha 127.
                    r += std::uint64_t(p[0]) * p[3];
                    g += std::uint64_t(p[1]) * p[3];
                    b += std::uint64_t(p[2]) * p[3];
                    a += p[3];
                }
            }
            std::uint8_t* q = &to.rgba[(std::size_t(y) * width + x) * 4];
            // An area with no opacity at all gets colour 0.
            q[0] = a ? std::uint8_t(r / a) : 0;
            q[1] = a ? std::uint8_t(g / a) : 0;
            q[2] = a ? std::uint8_t(b / a) : 0;
            q[3] = std::uint8_t(a / n);
        }
    }
    return to;
}

// Bilinear: each target pixel between the four source pixels around its centre.
Pixels enlarge(const Pixels& from, unsigned width, unsigned height) {
    Pixels to{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const auto place = [](unsigned i, unsigned target, unsigned source, unsigned& lo, double& t) {
        // Maps the target pixel's centre into source coordinates, clamped to the edges: for 2
        // source pixels onto 4, i=0 gives -0.25, clamped to 0, and i=1 gives 0.25, so lo 0 and t
        // 0.25.
        const double at = std::clamp((i + 0.5) * source / target - 0.5, 0.0, double(source - 1));
        lo = std::min(unsigned(at), source - 1);
        t = at - lo;
    };
    for (unsigned y = 0; y < height; ++y) {
        unsigned y0;
        double ty;
        place(y, height, from.height, y0, ty);
        // At the last row the lower neighbour is the row itself.
        const unsigned y1 = std::min(y0 + 1, from.height - 1);
        for (unsigned x = 0; x < width; ++x) {
            unsigned x0;
            double tx;
            place(x, width, from.width, x0, tx);
            const unsigned x1 = std::min(x0 + 1, from.width - 1);
            double sum[4] = {0, 0, 0, 0};
            for (const auto& [sx, sy, w] : {std::tuple{x0, y0, (1 - tx) * (1 - ty)},
                                            std::tuple{x1, y0, tx * (1 - ty)},
                                            std::tuple{x0, y1, (1 - tx) * ty},
                                            std::tuple{x1, y1, tx * ty}}) {
                const std::uint8_t* p = &from.rgba[(std::size_t(sy) * from.width + sx) * 4];
                // The same alpha weighting as shrink; the min guards against values just past 255
                // from rounding.
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3];
                sum[3] += w * p[3];
            }
            std::uint8_t* q = &to.rgba[(std::size_t(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                q[c] = sum[3] > 0 ? std::uint8_t(std::lround(std::min(255.0, sum[c] / sum[3]))) : 0;
            }
            q[3] = std::uint8_t(std::lround(std::min(255.0, sum[3])));
        }
    }
    return to;
}

// Width and height of `pixels` scaled by `scale`, at least one pixel each.
std::pair<unsigned, unsigned> scaled(const Pixels& pixels, double scale) {
    return {std::max(1u, unsigned(std::lround(pixels.width * scale))),
            std::max(1u, unsigned(std::lround(pixels.height * scale)))};
}

}  // namespace

Pixels resizePhoto(const Pixels& from, unsigned width, unsigned height) {
    // An unchanged size returns a copy without resampling.
    if (width == from.width && height == from.height) return from;
    // Shrinking only when no side grows; if one side grows and the other shrinks, enlarge handles
    // both.
    if (width <= from.width && height <= from.height) return shrink(from, width, height);
    return enlarge(from, width, height);
}

std::optional<std::string> encodePhoto(const Pixels& pixels) {
    // An empty pixel buffer counts as opaque.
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
    // The buffer is sized to libpng's upper bound so one write suffices; `size` goes in as
    // capacity and comes out as the bytes written.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    // A row stride of 0 lets libpng work it out from the width and format.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

std::optional<std::string> reencodePhoto(std::string_view png, std::string& error) {
    auto pixels = decodePhoto(png, error);
    if (!pixels) return std::nullopt;
    // Within the side first; then, while the file is too large, three quarters of the size.
    const unsigned longest = std::max(pixels->width, pixels->height);
    // The scale never exceeds 1, so this path never enlarges.
    double scale = std::min(1.0, double(kSide) / longest);
    for (;;) {
        // Sides are truncated here, where framedPhoto rounds. The loop ends when the encoding
        // fits, encoding fails, or the longest side is already 1 pixel.
        const unsigned width = std::max(1u, unsigned(pixels->width * scale));
        const unsigned height = std::max(1u, unsigned(pixels->height * scale));
        auto encoded = encodePhoto(resizePhoto(*pixels, width, height));
        if (!encoded) break;
        if (encoded->size() <= kStoredBytes) return encoded;
        if (std::max(width, height) <= 1) break;
        scale *= 0.75;
    }
    error = "the photo cannot be stored";
    return std::nullopt;
}

std::optional<std::string> framedPhoto(std::string_view png, std::string& error) {
    auto pixels = decodePhoto(png, error);
    if (!pixels) return std::nullopt;
    // The scale may exceed 1: a small photo is enlarged until its longest side is kSide.
    const double scale = double(kSide) / std::max(pixels->width, pixels->height);
    const auto [width, height] = scaled(*pixels, scale);
    auto encoded = encodePhoto(resizePhoto(*pixels, width, height));
    // A decode failure keeps the message decodePhoto wrote; only an encoding failure is reported
    // here.
    if (!encoded) error = "the photo cannot be encoded";
    return encoded;
}

}  // namespace photo
