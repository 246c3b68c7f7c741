#pragma once
// SDL streams over files opened through the safe opener, so that the picture, sound and font
// loaders never open a FIFO or a device themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <SDL.h>

namespace platform::sdl {

/// The regular file at `path` (at most `maxBytes` bytes, opened without blocking) as an SDL
/// stream that closes the file when SDL closes it; nullptr, with the reason in `problem`
/// ("no such file" when it is missing), otherwise.
SDL_RWops* openSafeRw(const std::string& path, std::size_t maxBytes, std::string& problem);

/// The largest picture decoded: pixels on a side, and in all (the game's own are at most
/// 960 pixels on a side).
inline constexpr std::uint32_t kPictureSideCap = 4096;
inline constexpr std::uint64_t kPicturePixelCap = 16u * 1000u * 1000u;

/// What a picture file's header says of it.
struct PictureHeader {
    enum Type { Png, Jpeg } type;
    std::uint32_t width;
    std::uint32_t height;
};

/// The type and pixel size that the PNG or JPEG stream `rw` declares, read without decoding;
/// the stream is left where it was. Nothing when it is neither, or cut short.
std::optional<PictureHeader> readPictureHeader(SDL_RWops* rw);

/// The picture file at `path` (PNG or JPEG, at most Resources::kAssetFileCap bytes and
/// kPictureSideCap x kPictureSideCap pixels, kPicturePixelCap in all) decoded; nullptr, with
/// the reason in `problem`, when it cannot be. The pixel size is checked before decoding.
SDL_Surface* loadPicture(const std::string& path, std::string& problem);

}  // namespace platform::sdl
