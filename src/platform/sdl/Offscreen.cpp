#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/SceneDrawer.h"

namespace platform::sdl {

bool renderViewToPng(View& view, const std::string& file, std::string& error, double scale) {
    const Size size = view.scene() ? view.scene()->size() : view.size();
    const int w = static_cast<int>(std::lround(size.width * scale));
    const int h = static_cast<int>(std::lround(size.height * scale));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "the view has no drawable size";
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the text renderer: ") + TTF_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        error = std::string("cannot make an off-screen renderer: ") + SDL_GetError();
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    {
        SceneDrawer drawer(renderer);
        drawer.drawView(view, w, h);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
    if (!ok) error = "cannot write \"" + file + "\": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

std::shared_ptr<Image> decodeImageFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto image = std::make_shared<Image>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

bool OffscreenRenderer::renderToPng(View& view, const std::string& file, std::string& error) {
    return renderViewToPng(view, file, error, 1);
}

}  // namespace platform::sdl
