/*
 * Lets SDL read picture files without being handed a path itself. openSafeRw wraps a descriptor
 * from the checked opener in an SDL stream that owns it. readPictureHeader peeks at the pixel size
 * a PNG or JPEG stream declares, then rewinds. loadPicture reads the whole file through the
 * checked reader and gets its header through a memory stream over those bytes. It checks that size
 * against kPictureSideCap and kPicturePixelCap, and only then decodes with the game's own JPEG or
 * PNG decoder into a surface the caller owns.
 */
#include "platform/sdl/SafeRw.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>

#include <unistd.h>

#include "platform/core/Resources.h"
#include "platform/core/SafeRead.h"
#include "platform/sdl/Jpeg.h"
#include "photo/Photo.h"

namespace platform::sdl {

SDL_RWops* openSafeRw(const std::string& path, std::size_t maxBytes, std::string& problem) {
    ReadRules rules;
    rules.maxBytes = maxBytes;
    // A negative descriptor means failure; the opener may leave `problem` empty, and an empty one
    // is then reported as a missing file.
    const int fd = openFile(path, rules, &problem);
    if (fd < 0) {
        if (problem.empty()) problem = "no such file";
        return nullptr;
    }
    // On success the FILE takes over the descriptor, so only the failure path closes it by hand.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        problem = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // SDL_TRUE makes SDL_RWclose close the FILE, so the caller frees everything with one close;
    // when no stream is made, the FILE is closed here instead.
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    if (!rw) {
        problem = SDL_GetError();
        std::fclose(file);
    }
    return rw;
}

namespace {

// Joins `bytes` bytes (at most 4 fit) most significant first: {0x01, 0x02} gives 0x0102 = 258.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// A short read counts as failure, whether from the end of the stream or an error.
bool readExactly(SDL_RWops* rw, unsigned char* to, std::size_t n) { return SDL_RWread(rw, to, 1, n) == n; }

// The size a JPEG stream declares in its first frame header, read marker by marker.
std::optional<PictureHeader> jpegHeader(SDL_RWops* rw) {
    for (;;) {
        unsigned char marker[4];
        if (!readExactly(rw, marker, 2)) return std::nullopt;
        while (marker[0] == 0xFF && marker[1] == 0xFF)  // fill bytes
            if (!readExactly(rw, marker + 1, 1)) return std::nullopt;
        if (marker[0] != 0xFF) return std::nullopt;
        const unsigned char m = marker[1];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
        if (!readExactly(rw, marker + 2, 2)) return std::nullopt;
        // The length counts its own two bytes, so under 2 the stream is malformed; the rest of the
        // segment is length - 2 bytes, which the seek at the end of the loop skips.
        const std::uint32_t length = bigEndian(marker + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            unsigned char sof[5];
            // After the length the frame header holds one byte, then height and width of two bytes
            // each; 7 is the least length holding them, hence width from sof + 3 and height from
            // sof + 1.
            if (length < 7 || !readExactly(rw, sof, 5)) return std::nullopt;
            return PictureHeader{PictureHeader::Jpeg, bigEndian(sof + 3, 2), bigEndian(sof + 1, 2)};
        }
        if (SDL_RWseek(rw, length - 2, RW_SEEK_CUR) < 0) return std::nullopt;
    }
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(SDL_RWops* rw) {
    // Remembered so that every outcome, found or not, puts the stream back here.
    const Sint64 start = SDL_RWtell(rw);
    unsigned char head[24];
    std::optional<PictureHeader> found;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (readExactly(rw, head, 2) && head[0] == 0xFF && head[1] == 0xD8) {
        found = jpegHeader(rw);
    } else if (SDL_RWseek(rw, start, RW_SEEK_SET) >= 0 && readExactly(rw, head, sizeof head) &&
               std::memcmp(head, png, sizeof png) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        found = PictureHeader{PictureHeader::Png, bigEndian(head + 16, 4), bigEndian(head + 20, 4)};
    }
    // A header found is still dropped when the stream cannot be put back, since callers count on
    // the position.
    if (SDL_RWseek(rw, start, RW_SEEK_SET) < 0) return std::nullopt;
    return found;
}

SDL_Surface* loadPicture(const std::string& path, std::string& problem) {
    // The file is read once, whole, up to the asset cap; the header and the decoder both work from
    // this buffer.
    const auto bytes = readFile(path, Resources::kAssetFileCap, &problem);
    if (!bytes) {
        if (problem.empty()) problem = "no such file";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!rw) {
        problem = SDL_GetError();
        return nullptr;
    }
    const auto header = readPictureHeader(rw);
    // The memory stream does not own `bytes`; closing it leaves the buffer for decoding.
    SDL_RWclose(rw);
    if (!header) {
        problem = "not a PNG or JPEG picture";
        return nullptr;
    }
    // Decoding allocates width x height x 4 bytes first: the size is checked before.
    const std::uint64_t pixels = std::uint64_t{header->width} * header->height;
    if (header->width == 0 || header->height == 0) {
        problem = std::to_string(header->width) + "x" + std::to_string(header->height) + " pixels: no picture";
        return nullptr;
    }
    // 4096 x 4096 passes the side cap but its 16,777,216 pixels exceed the 16 million cap, so it
    // is refused; 5000 x 10 fails on the side alone.
    if (header->width > kPictureSideCap || header->height > kPictureSideCap || pixels > kPicturePixelCap) {
        problem = std::to_string(header->width) + "x" + std::to_string(header->height) + " pixels, more than " +
                  std::to_string(kPictureSideCap) + " on a side or " + std::to_string(kPicturePixelCap / 1000000) +
                  " million in all";
        return nullptr;
    }
    // Both kinds are decoded by the game itself: libpng under SDL_image prints its own warnings
    // and errors, a dozen lines or more for one damaged picture, and its JPEG loader shows a
    // picture cut short with grey in place of the missing rows.
    const auto image = header->type == PictureHeader::Jpeg
                           ? decodeJpeg(*bytes, header->width, header->height, problem)
                           : photo::decodePhoto(*bytes, problem, {kPictureSideCap, kPicturePixelCap, "the picture"});
    if (!image) return nullptr;
    // The view borrows the decoded pixels; the duplicate owns a copy, which is what lets the
    // returned surface outlive `image`.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image->rgba.data()),
                                                           static_cast<int>(image->width),
                                                           static_cast<int>(image->height), 32,
                                                           static_cast<int>(image->width * 4), SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* surface = view ? SDL_DuplicateSurface(view) : nullptr;
    if (view) SDL_FreeSurface(view);
    if (!surface) problem = SDL_GetError();
    return surface;
}

}  // namespace platform::sdl
