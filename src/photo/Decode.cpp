// Decoding a photo through libpng's progressive interface, which, unlike the simplified one,
// lets every allocation be bounded (a chunk header may claim up to 2 GiB that libpng would
// otherwise allocate and zero before finding the bytes missing), and, unlike the sequential
// one, stops once the last row is in: the sequential reader goes on inflating whatever data
// follows the rows, gigabytes from a small file, before it returns.

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "photo/Photo.h"

namespace photo {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

// Ancillary chunks never kept: text (zTXt and iTXt compressed, so they could inflate), the
// colour profile (compressed too), suggested palettes and Exif. They are skipped unread.
constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";

// The bytes given to libpng at a time: once the last row is in, at most this much more of
// the file is looked at.
constexpr std::size_t kFeed = 4096;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// What the callbacks share. `rows` point into the caller's pixels, made before libpng runs.
struct Progress {
    std::vector<png_bytep>& rows;
    std::size_t stride;
    int passes = 1;
    bool done = false;
};

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onWarning(png_structp, png_const_charp) {}

void onInfo(png_structp png, png_infop info) {
    auto* progress = static_cast<Progress*>(png_get_progressive_ptr(png));
    // Any depth, palette or grey to 8-bit RGBA, in sRGB as far as the file says its gamma.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (double gamma = 0; png_get_gAMA(png, info, &gamma) && gamma > 0) {
        png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
    }
    progress->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_image_height(png, info) != progress->rows.size() || png_get_rowbytes(png, info) != progress->stride) {
        png_error(png, "unexpected row size");
    }
}

// Rows come pass after pass; the last pass ends with a call for the last row.
void onRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
    auto* progress = static_cast<Progress*>(png_get_progressive_ptr(png));
    if (y >= progress->rows.size()) png_error(png, "row out of the picture");
    png_progressive_combine_row(png, progress->rows[y], row);
    if (y + 1 == progress->rows.size() && pass + 1 == progress->passes) progress->done = true;
}

// The libpng part: only trivially destructible locals live here, since an error longjmps
// back to this frame. True once every row is in, whatever follows them in `bytes`.
bool readPng(std::string_view bytes, Progress& progress, unsigned maxSide) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, &progress, onInfo, onRow, nullptr);
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, bytes.size());
    png_set_chunk_cache_max(png, 64);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
    for (std::size_t at = 0; at < bytes.size() && !progress.done; at += kFeed) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        png_process_data(png, info, const_cast<png_bytep>(data), std::min(kFeed, bytes.size() - at));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return progress.done;
}

}  // namespace

std::optional<Pixels> decodePhoto(std::string_view png, std::string& error, const DecodeLimits& limits) {
    // Signature, then IHDR, which must come first: its sides are checked before libpng runs.
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    if (png.size() < 33 || png.substr(0, 8) != kSignature || bigEndian(bytes + 8) != 13 ||
        png.substr(12, 4) != "IHDR") {
        error = std::string(limits.what) + " is not a PNG image";
        return std::nullopt;
    }
    const std::uint32_t width = bigEndian(bytes + 16), height = bigEndian(bytes + 20);
    if (width == 0 || height == 0 || width > limits.side || height > limits.side ||
        static_cast<unsigned long>(width) * height > limits.pixels) {
        error = std::string(limits.what) + " has too many pixels";
        return std::nullopt;
    }
    // Always 8-bit RGBA: the pixels are made here, once, at the size the header says.
    Pixels out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::vector<png_bytep> rows(height);
    for (unsigned y = 0; y < height; ++y) rows[y] = out.rgba.data() + std::size_t(y) * width * 4;
    Progress progress{rows, std::size_t(width) * 4};
    if (!readPng(png, progress, limits.side)) {
        error = std::string(limits.what) + " does not decode";
        return std::nullopt;
    }
    return out;
}

}  // namespace photo
