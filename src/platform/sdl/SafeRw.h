#pragma once
// SDL streams over files opened through the safe opener, so that the picture, sound and font
// loaders never open a FIFO or a device themselves.

#include <cstddef>
#include <string>

#include <SDL.h>

namespace platform::sdl {

/// The regular file at `path` (at most `maxBytes` bytes, opened without blocking) as an SDL
/// stream that closes the file when SDL closes it; nullptr, with the reason in `problem`
/// ("no such file" when it is missing), otherwise.
SDL_RWops* openSafeRw(const std::string& path, std::size_t maxBytes, std::string& problem);

/// The picture file at `path` (PNG or JPEG, at most Resources::kAssetFileCap bytes) decoded;
/// nullptr, with the reason in `problem`, when it cannot be.
SDL_Surface* loadPicture(const std::string& path, std::string& problem);

}  // namespace platform::sdl
