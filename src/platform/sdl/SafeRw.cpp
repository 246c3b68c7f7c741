#include "platform/sdl/SafeRw.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <SDL_image.h>

#include "platform/core/Resources.h"
#include "platform/core/SafeRead.h"
#include "platform/system/Png.h"

namespace platform::sdl {

namespace {
// Widest or highest picture decoded: far beyond the game's own, short of what exhausts memory.
constexpr int kLargestPictureSide = 8192;
}  // namespace

SDL_RWops* openSafeRw(const std::string& path, std::size_t maxBytes, std::string& problem) {
    ReadRules rules;
    rules.maxBytes = maxBytes;
    const int fd = openFile(path, rules, &problem);
    if (fd < 0) {
        if (problem.empty()) problem = "no such file";
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        problem = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    if (!rw) {
        problem = SDL_GetError();
        std::fclose(file);
    }
    return rw;
}

SDL_Surface* loadPicture(const std::string& path, std::string& problem) {
    const auto bytes = readFile(path, Resources::kAssetFileCap, &problem);
    if (!bytes) {
        if (problem.empty()) problem = "no such file";
        return nullptr;
    }
    // A PNG is decoded by the game itself: libpng under SDL_image prints its own warnings
    // and errors, a dozen lines or more for one damaged picture.
    if (looksLikePng(*bytes)) {
        const auto image = decodePng(*bytes, kLargestPictureSide, problem);
        if (!image) return nullptr;
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image->rgba.data()),
                                                               image->width, image->height, 32, image->width * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* surface = view ? SDL_DuplicateSurface(view) : nullptr;
        if (view) SDL_FreeSurface(view);
        if (!surface) problem = SDL_GetError();
        return surface;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) problem = IMG_GetError();
    return surface;
}

}  // namespace platform::sdl
