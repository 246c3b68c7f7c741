/*
 * Decodes PNG bytes into an RGBA Image through libpng's simplified interface. It reads the header
 * first, checks each side against the limit before taking pixel memory, and only then reads the
 * pixels. Every failure returns nullptr with a reason in `problem`.
 */
#include "platform/system/Png.h"

#include <png.h>

#include <cstring>

namespace platform {

bool looksLikePng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

std::shared_ptr<Image> decodePng(const std::string& bytes, int maxSide, std::string& problem) {
    png_image image;
    // The simplified interface needs a zeroed struct with only `version` set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    auto failed = [&] {
        // libpng's own message is used when it left one; otherwise a generic reason is given.
        problem = image.message[0] != '\0' ? image.message : "not a PNG picture";
        png_image_free(&image);
        return nullptr;
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return failed();
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        png_image_free(&image);
        problem = std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels is more than " +
                  std::to_string(maxSide) + " a side";
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto picture = std::make_shared<Image>();
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    // RGBA takes 4 bytes a pixel, so 100x50 needs 20000 bytes. The stride of 0 passed below means
    // rows are packed with no padding.
    picture->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) return failed();
    return picture;
}

}  // namespace platform
