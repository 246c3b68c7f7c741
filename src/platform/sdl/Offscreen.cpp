/*
 * Draws a View into an in-memory ARGB surface through SDL's software renderer and a SceneDrawer,
 * then writes it out as PNG. It also decodes picture files into packed RGBA Images.
 * OffscreenCanvas's constructor builds the surface, the renderer and the drawer in that order. If
 * any step fails, the drawer stays null, so ok() is false, the draw calls do nothing and savePng
 * reports the stored error.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/SafeRw.h"
#include "platform/sdl/SceneDrawer.h"
#include "platform/sdl/WindowFit.h"

namespace platform::sdl {

struct OffscreenCanvas::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneDrawer> drawer;
    std::string error;
};

OffscreenCanvas::OffscreenCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    // Empty sizes and sides above 16384 are refused here, and the message waits for savePng.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        impl_->error = "the view has no drawable size";
        return;
    }
    // SDL_ttf is started only when nothing has started it yet.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        impl_->error = std::string("cannot start the text renderer: ") + TTF_GetError();
        return;
    }
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    impl_->renderer = impl_->surface ? SDL_CreateSoftwareRenderer(impl_->surface) : nullptr;
    if (!impl_->renderer) {
        impl_->error = std::string("cannot make an off-screen renderer: ") + SDL_GetError();
        return;
    }
    impl_->drawer = std::make_unique<SceneDrawer>(impl_->renderer);
}

OffscreenCanvas::~OffscreenCanvas() {
    // The drawer goes before the renderer it was given, and the renderer before the surface it
    // draws on.
    impl_->drawer.reset();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
}

bool OffscreenCanvas::ok() const { return impl_->drawer != nullptr; }

void OffscreenCanvas::draw(View& view) {
    if (!ok()) return;
    impl_->drawer->drawView(view, impl_->surface->w, impl_->surface->h);
    SDL_RenderPresent(impl_->renderer);
}

void OffscreenCanvas::drawFitted(View& view) {
    if (!ok()) return;
    const int w = impl_->surface->w, h = impl_->surface->h;
    impl_->drawer->drawView(view, w, h, fitView(view.size(), {static_cast<double>(w), static_cast<double>(h)}));
    SDL_RenderPresent(impl_->renderer);
}

bool OffscreenCanvas::savePng(const std::string& file, std::string& error) const {
    if (!ok()) {
        error = impl_->error;
        return false;
    }
    if (IMG_SavePNG(impl_->surface, file.c_str()) != 0) {
        error = "cannot write \"" + file + "\": " + IMG_GetError();
        return false;
    }
    return true;
}

bool renderViewToPng(View& view, const std::string& file, std::string& error, double scale) {
    // A view with a scene is sized from the scene. For example, a 320 x 480 scene at scale 2 gives
    // a 640 x 960 canvas. A canvas that failed still reaches savePng, which returns its error.
    const Size size = view.scene() ? view.scene()->size() : view.size();
    OffscreenCanvas canvas(static_cast<int>(std::lround(size.width * scale)),
                           static_cast<int>(std::lround(size.height * scale)));
    canvas.draw(view);
    return canvas.savePng(file, error);
}

std::shared_ptr<Image> decodeImageFile(const std::string& path) {
    std::string problem;
    SDL_Surface* loaded = loadPicture(path, problem);
    if (!loaded) return nullptr;
    // RGBA32 puts the bytes R, G, B, A in memory whatever format the file loaded in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto image = std::make_shared<Image>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    // The copy goes row by row because the surface's pitch may exceed w * 4, while Image rows are
    // packed (12 bytes for width 3).
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

bool OffscreenRenderer::renderToPng(View& view, const std::string& file, std::string& error) {
    // At scale 1 the PNG has the scene's or view's own pixel size.
    return renderViewToPng(view, file, error, 1);
}

}  // namespace platform::sdl
