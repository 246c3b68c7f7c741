// Decoding a photo through libpng's full interface, which, unlike the simplified one, lets
// every allocation be bounded: a chunk header may claim up to 2 GiB that libpng would
// otherwise allocate and zero before finding the bytes missing.

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "photo/Photo.h"

namespace photo {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

// Ancillary chunks never kept: text (zTXt and iTXt compressed, so they could inflate), the
// colour profile (compressed too), suggested palettes and Exif. They are skipped unread.
constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Input {
    std::string_view bytes;
    std::size_t at = 0;
    const char* failure = nullptr;
};

void readInput(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (count > in->bytes.size() - in->at) png_error(png, "the photo ends early");
    std::memcpy(out, in->bytes.data() + in->at, count);
    in->at += count;
}

void onError(png_structp png, png_const_charp message) {
    static_cast<Input*>(png_get_error_ptr(png))->failure = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The libpng part: only trivially destructible locals live here, since an error longjmps
// back to this frame. `out` and `rows` belong to the caller.
bool readPng(Input& in, Pixels& out, std::vector<png_bytep>& rows, unsigned maxSide) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, onError, onWarning);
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
    png_set_read_fn(png, &in, readInput);
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, in.bytes.size());
    png_set_chunk_cache_max(png, 64);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
    png_read_info(png, info);

    // Any depth, palette or grey to 8-bit RGBA, in sRGB as far as the file says its gamma.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (double gamma = 0; png_get_gAMA(png, info, &gamma) && gamma > 0) {
        png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    const std::size_t stride = std::size_t(out.width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    out.rgba.resize(stride * out.height);
    rows.resize(out.height);
    for (unsigned y = 0; y < out.height; ++y) rows[y] = out.rgba.data() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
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
    Input in{png};
    Pixels out;
    std::vector<png_bytep> rows;
    if (!readPng(in, out, rows, limits.side) || out.width != width || out.height != height) {
        error = std::string(limits.what) + " does not decode";
        return std::nullopt;
    }
    return out;
}

}  // namespace photo
