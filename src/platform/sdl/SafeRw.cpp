#include "platform/sdl/SafeRw.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <SDL_image.h>

#include "platform/core/Resources.h"
#include "platform/core/SafeRead.h"

namespace platform::sdl {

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
    SDL_RWops* rw = openSafeRw(path, Resources::kAssetFileCap, problem);
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) problem = IMG_GetError();
    return surface;
}

}  // namespace platform::sdl
