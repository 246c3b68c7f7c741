#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/QuietStart.h"
#include "platform/sdl/SceneDrawer.h"
#include "platform/sdl/SdlAudio.h"

namespace platform::sdl {

namespace {

std::function<void()>& terminateHook() {
    static std::function<void()> hook;
    return hook;
}

bool envFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

// Window pixels per point so that the scene fits 90 % of the display, at most 2.
double fitScale(Size scene) {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    double s = std::min(usable.w * 0.9 / scene.width, usable.h * 0.9 / scene.height);
    return std::clamp(s, 0.25, 2.0);
}

bool presentFirstScene(View& view, const AppOptions& options) {
    if (const auto& hook = startHook()) hook(view, options);
    std::string name = options.scene;
    if (name.empty() && !view.scene()) name = SceneRegistry::firstScene();
    if (!name.empty()) {
        auto scene = SceneRegistry::create(name, view.size());
        if (!scene) {
            std::cerr << "xalvor: no scene named \"" << name << "\"\n";
            return false;
        }
        view.presentScene(scene);
    }
    if (!view.scene()) {
        std::cerr << "xalvor: no scene to show\n";
        return false;
    }
    return true;
}

// The SDL subsystems the window needs, stopped in reverse order.
struct SdlSession {
    bool ok = false;
    bool ttf = false;
    SdlSession() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::cerr << "xalvor: cannot open a window (" << SDL_GetError()
                      << "); use --headless to run without a display\n";
            return;
        }
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) {
                std::cerr << "xalvor: cannot start the text renderer: " << TTF_GetError() << '\n';
                return;
            }
            ttf = true;
        }
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        ok = true;
    }
    ~SdlSession() {
        IMG_Quit();
        if (ttf) TTF_Quit();
        SDL_Quit();
    }
};

}  // namespace

void setTerminateHook(std::function<void()> hook) { terminateHook() = std::move(hook); }

void requestQuit() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

int runWindow(const AppOptions& options, const WindowSettings& settings) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touch screens arrive as the mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::optional<QuietSdlStart> quiet(std::in_place);  // only while SDL starts
    SdlSession session;
    quiet.reset();
    if (!session.ok) return 1;

    View view(options.size);
    std::unique_ptr<SdlAudio> audio;
    if (settings.audio) {
        // The device opens after the first frame is shown, or at the first sound before it.
        audio = std::make_unique<SdlAudio>(false);
        // The player is shared with the core only while the window lives.
        setSoundPlayer(std::shared_ptr<SoundPlayer>(audio.get(), [](SoundPlayer*) {}));
    }
    struct ClearPlayer {
        ~ClearPlayer() { setSoundPlayer(nullptr); }
    } clearPlayer;

    const double scale = settings.scale > 0 ? settings.scale : fitScale(options.size);
    const int w = std::max(1, static_cast<int>(options.size.width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(options.size.height * scale + 0.5));
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "xalvor: cannot open a window: " << SDL_GetError() << '\n';
        return 1;
    }
    // The software renderer starts at once and draws a frame in a few milliseconds; a GL
    // renderer is used only when asked for through SDL_RENDER_DRIVER.
    SDL_Renderer* renderer = nullptr;
    if (!settings.softwareRenderer && SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        // Straight to the window's own pixels, without a GL texture in between.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::cerr << "xalvor: cannot draw in the window: " << SDL_GetError() << '\n';
        SDL_DestroyWindow(window);
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    int status = 0;
    {
        SceneDrawer drawer(renderer);
        if (!presentFirstScene(view, options)) {
            status = 1;
        } else {
            const bool exitAfterFirst = settings.exitAfterFirstFrame || envFlag("XALVOR_EXIT_AFTER_FIRST_FRAME");
            bool pressed = false;
            bool running = true;
            Uint64 last = SDL_GetPerformanceCounter();
            const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
            while (running) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(window, &ww, &wh);
                    const Size windowSize{static_cast<double>(ww), static_cast<double>(wh)};
                    auto toScene = [&](int x, int y) { return view.windowToScene({double(x), double(y)}, windowSize); };
                    switch (e.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (e.button.button == SDL_BUTTON_LEFT) {
                            pressed = true;
                            view.touchDown(toScene(e.button.x, e.button.y));
                        }
                        break;
                    case SDL_MOUSEMOTION:
                        if (pressed) view.touchMove(toScene(e.motion.x, e.motion.y));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT && pressed) {
                            pressed = false;
                            view.touchUp(toScene(e.button.x, e.button.y));
                        }
                        break;
                    case SDL_TEXTINPUT: view.typeText({TextInput::Kind::Text, e.text.text}); break;
                    case SDL_KEYDOWN:
                        if (e.key.keysym.sym == SDLK_BACKSPACE) view.typeText({TextInput::Kind::Backspace, {}});
                        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                            view.typeText({TextInput::Kind::Enter, {}});
                        if (e.key.keysym.sym == SDLK_ESCAPE) view.typeText({TextInput::Kind::Escape, {}});
                        break;
                    default: break;
                    }
                }
                if (!running) break;
                const Uint64 now = SDL_GetPerformanceCounter();
                const double dt = std::clamp((now - last) / ticksPerSecond, 0.0, 0.1);
                last = now;
                view.frame(dt);
                int ow = 0, oh = 0;
                SDL_GetRendererOutputSize(renderer, &ow, &oh);
                drawer.drawView(view, ow, oh);
                SDL_RenderPresent(renderer);
                if (exitAfterFirst) break;
                if (audio) audio->open();
                if (!vsync) {
                    // Without vertical sync, keep to about 60 frames a second.
                    const double spent = (SDL_GetPerformanceCounter() - now) / ticksPerSecond;
                    if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
                }
            }
            if (const auto& hook = terminateHook()) hook();
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return status;
}

void installBackend() {
    setWindowRunner([](const AppOptions& options) { return runWindow(options); });
    setFrameRenderer(std::make_shared<OffscreenRenderer>());
}

}  // namespace platform::sdl
