#include "platform/sdl/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace platform::sdl {

namespace {

// libjpeg's error manager, extended with where to go on an error and why.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const char* reason = nullptr;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void onError(j_common_ptr codec) {
    auto* failure = reinterpret_cast<Failure*>(codec->err);
    codec->err->format_message(codec, failure->message);
    failure->reason = failure->message;
    std::longjmp(failure->jump, 1);
}

// libjpeg only warns when the data runs out before the last row, and goes on in grey: here
// that ends the decode. Other warnings (stray bytes between segments) are let through.
void onMessage(j_common_ptr codec, int level) {
    if (level >= 0) return;
    auto* failure = reinterpret_cast<Failure*>(codec->err);
    if (codec->err->msg_code == JWRN_JPEG_EOF) failure->reason = "the file ends before its last row";
    if (codec->err->msg_code == JWRN_HIT_MARKER) failure->reason = "its data ends before its last row";
    if (failure->reason) std::longjmp(failure->jump, 1);
}

// Four-channel JPEGs hold CMYK, stored inverted as Adobe writes it.
void cmykToRgba(const std::uint8_t* cmyk, std::uint8_t* rgba, unsigned width) {
    for (unsigned x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        const unsigned k = cmyk[3];
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(cmyk[c] * k / 255);
        rgba[3] = 255;
    }
}

// The libjpeg part: only trivially destructible locals live here, since an error longjmps
// back to this frame. `out` and `cmyk` (a row, when the picture is CMYK) belong to the caller.
bool readJpeg(std::string_view jpeg, photo::Pixels& out, std::vector<std::uint8_t>& cmyk, Failure& failure) {
    jpeg_decompress_struct codec;
    codec.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    failure.manager.emit_message = onMessage;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&codec, TRUE);
    if (codec.image_width != out.width || codec.image_height != out.height) {
        failure.reason = "its frames declare different sizes";
        jpeg_destroy_decompress(&codec);
        return false;
    }
    const bool fourChannels = codec.num_components == 4;
    codec.out_color_space = fourChannels ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&codec);
    const std::size_t stride = std::size_t(out.width) * 4;
    while (codec.output_scanline < codec.output_height) {
        std::uint8_t* row = out.rgba.data() + codec.output_scanline * stride;
        JSAMPROW into = fourChannels ? cmyk.data() : row;
        if (jpeg_read_scanlines(&codec, &into, 1) != 1) break;
        if (fourChannels) cmykToRgba(cmyk.data(), row, out.width);
    }
    // The rows are all in: whatever follows them, up to the end marker, is not read.
    const bool whole = codec.output_scanline == codec.output_height;
    jpeg_destroy_decompress(&codec);
    if (!whole) failure.reason = "the file ends before its last row";
    return whole;
}

}  // namespace

std::optional<photo::Pixels> decodeJpeg(std::string_view jpeg, unsigned width, unsigned height,
                                        std::string& problem) {
    photo::Pixels out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::vector<std::uint8_t> cmyk(std::size_t(width) * 4);
    Failure failure;
    if (!readJpeg(jpeg, out, cmyk, failure)) {
        problem = failure.reason ? failure.reason : "not a JPEG picture";
        return std::nullopt;
    }
    return out;
}

}  // namespace platform::sdl
