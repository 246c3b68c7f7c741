#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <strings.h>

#include "platform/core/Redraw.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/ClosedWindowErrors.h"
#include "platform/sdl/DisplayProbe.h"
#include "platform/sdl/FontMeasurer.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/QuietStart.h"
#include "platform/sdl/SceneDrawer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/Utf8.h"
#include "platform/sdl/WindowFit.h"
#include "platform/system/Verbose.h"

namespace platform::sdl {

namespace {

std::function<void()>& terminateHook() {
    static std::function<void()> hook;
    return hook;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool envFlag(const char* name) { return envSet(name) && std::string(std::getenv(name)) != "0"; }

void sayNoDisplay(const std::string& why) {
    std::cerr << "xalvor: cannot open a display (" << why
              << "); run xalvor --headless to play without one\n";
}

// SDL falls back to a driver that draws nowhere when no window system answers (a stale
// DISPLAY, say); only a player who asked for one by hand (SDL_VIDEODRIVER) gets it.
bool drawsNowhere(const char* driver) {
    const std::string d = driver ? driver : "";
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

std::string unansweredDisplay() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!envSet(name)) continue;
        names += (names.empty() ? "" : " or ") + std::string(name) + "=" + std::getenv(name);
    }
    return "no window system answers at " + names;
}

// Window pixels per point so that the view fits 90 % of the display, at most 2.
double fitScale(Size view) {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    double s = std::min(usable.w * 0.9 / view.width, usable.h * 0.9 / view.height);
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
    // `byHand`: the video driver was chosen through SDL_VIDEODRIVER; `only`: the drivers whose
    // window systems answered, so that SDL tries no other (empty: SDL's own order decides). It
    // overrides the environment's SDL_VIDEODRIVER, of which it keeps what answered.
    SdlSession(bool byHand, const std::string& only) {
        if (!only.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, only.c_str(), SDL_HINT_OVERRIDE);
        const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!only.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!started) {
            sayNoDisplay(byHand ? SDL_GetError() : unansweredDisplay());
            return;
        }
        if (!byHand && drawsNowhere(SDL_GetCurrentVideoDriver())) {
            sayNoDisplay(unansweredDisplay());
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

// SIGINT and SIGTERM: while the window starts (SDL's connection to the display can wait
// for ever) they end the game at once; once it runs they close it as its close button
// does, and a second one ends it at once.
volatile std::sig_atomic_t windowRunning = 0;
volatile std::sig_atomic_t quitSignalled = 0;

void onQuitSignal(int sig) {
    if (!windowRunning || quitSignalled) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    quitSignalled = 1;
}

// Takes SIGINT and SIGTERM from SDL (which only queues a quit event that nothing reads while
// it starts) for the window's whole life.
struct QuitSignals {
    struct sigaction old[2]{};
    QuitSignals() {
        windowRunning = 0;
        quitSignalled = 0;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        struct sigaction action{};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old[0]);
        sigaction(SIGTERM, &action, &old[1]);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &old[0], nullptr);
        sigaction(SIGTERM, &old[1], nullptr);
        windowRunning = 0;
    }
};

// Frame statistics, printed under XALVOR_VERBOSE=1 when the process gets SIGUSR1 and at
// the end: how often the game updated and how often it drew.
volatile std::sig_atomic_t statsAsked = 0;

struct FrameStats {
    Uint64 updates = 0, drawn = 0;
    Uint64 since = SDL_GetPerformanceCounter();
    void print() {
        const double seconds = (SDL_GetPerformanceCounter() - since) / static_cast<double>(SDL_GetPerformanceFrequency());
        detail() << "xalvor: frames in " << seconds << " s: " << updates << " updates, " << drawn << " drawn\n";
        *this = {};
    }
};

double secondsNow() {
    return SDL_GetPerformanceCounter() / static_cast<double>(SDL_GetPerformanceFrequency());
}

Size sizeOf(int w, int h) { return {static_cast<double>(w), static_cast<double>(h)}; }

// Turns mouse presses into touches through the fit of the view into the window. A press
// on a bar is ignored; a finger that went down on the view is followed off it.
struct Pointer {
    View& view;
    SDL_Window* window;
    bool pressed = false;

    Size windowSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return sizeOf(w, h);
    }
    Size sceneSize() const { return view.scene() ? view.scene()->size() : view.size(); }
    void down(int x, int y) {
        if (auto p = windowToScene({double(x), double(y)}, windowSize(), view.size(), sceneSize())) {
            pressed = true;
            view.touchDown(*p);
        }
    }
    void move(int x, int y) {
        if (pressed) view.touchMove(windowToSceneUnbounded({double(x), double(y)}, windowSize(), view.size(), sceneSize()));
    }
    void up(int x, int y) {
        if (!pressed) return;
        pressed = false;
        view.touchUp(windowToSceneUnbounded({double(x), double(y)}, windowSize(), view.size(), sceneSize()));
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

namespace {

// The display that displayUsable() found answering, kept for the window opened next on that
// same display, so that a start asks it once.
struct KeptProbe {
    std::string display;
    DisplayProbe probe;
};
std::optional<KeptProbe>& keptProbe() {
    static std::optional<KeptProbe> kept;
    return kept;
}

// The environment's display names, which a kept probe must match.
std::string displayNames() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        names += std::string(v ? v : "") + '\n';
    }
    return names;
}

// The kept probe when it is of the display named now, else a new one.
DisplayProbe probeOnce() {
    auto kept = std::exchange(keptProbe(), std::nullopt);
    if (kept && kept->display == displayNames()) return kept->probe;
    return probeDisplay();
}

}  // namespace

bool displayUsable() {
    const DisplayProbe probe = probeDisplay();
    if (!probe.usable) sayNoDisplay(probe.problem);
    keptProbe() = probe.usable ? std::optional(KeptProbe{displayNames(), probe}) : std::nullopt;
    return probe.usable;
}

namespace {

// The window, shown at its fitting size; null, with SDL's error, when the driver cannot make it.
SDL_Window* openWindow(const AppOptions& options, const WindowSettings& settings) {
    const double scale = settings.scale > 0 ? settings.scale : fitScale(options.size);
    const int w = std::max(1, static_cast<int>(options.size.width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(options.size.height * scale + 0.5));
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    const Size least = minimumWindowSize(options.size);
    // Set while the window is hidden: on X11 setting it also resizes the window to the size SDL
    // last knew, which would undo a resize made as soon as the window showed.
    SDL_SetWindowMinimumSize(window, std::min(w, static_cast<int>(least.width)), std::min(h, static_cast<int>(least.height)));
    SDL_ShowWindow(window);
    return window;
}

// The software renderer straight into the window's own pixels, without a GL texture in between:
// it starts at once and draws a frame in a few milliseconds. A driver that has no pixels of the
// window to give (Wayland) gets the first renderer it can give instead. A GL renderer comes first
// only when asked for through SDL_RENDER_DRIVER.
SDL_Renderer* makeRenderer(SDL_Window* window, const WindowSettings& settings) {
    if (!settings.softwareRenderer && SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC)) return renderer;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);  // read once, by the first renderer
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

int runWindow(const AppOptions& options, const WindowSettings& settings) {
    QuitSignals signals;
    const DisplayProbe probe = probeOnce();
    if (!probe.usable) {
        sayNoDisplay(probe.problem);
        return 1;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touch screens arrive as the mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The click that focuses the window also plays: two windows side by side need one click
    // per move, not two.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The drivers that answered, each in turn until one gives a window the game can draw in.
    std::vector<std::string> drivers = probe.drivers;
    std::string only = probe.only;
    // SDL's wake-up message to a window closing as it is sent must not end the game.
    if (std::ranges::any_of(drivers, [](const std::string& d) { return strcasecmp(d.c_str(), "x11") == 0; }))
        ignoreSendsToClosedWindows();
    std::optional<SdlSession> session;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    for (;;) {
        {
            QuietSdlStart quiet;  // only while SDL starts
            session.emplace(envSet("SDL_VIDEODRIVER"), only);
        }
        if (!session->ok) return 1;
        const std::string driver = SDL_GetCurrentVideoDriver();
        detail() << "xalvor: video driver " << driver << '\n';
        std::string failed;
        window = openWindow(options, settings);
        if (!window) {
            failed = std::string("cannot open a window: ") + SDL_GetError();
        } else if (renderer = makeRenderer(window, settings); !renderer) {
            failed = std::string("cannot draw in the window: ") + SDL_GetError();
            SDL_DestroyWindow(window);
        }
        if (failed.empty()) break;
        const auto tried = std::erase_if(drivers, [&](const std::string& d) { return strcasecmp(d.c_str(), driver.c_str()) == 0; });
        if (tried == 0 || drivers.empty()) {
            std::cerr << "xalvor: " << failed << '\n';
            return 1;
        }
        detail() << "xalvor: " << failed << "; trying " << drivers.front() << '\n';
        session.reset();
        only.clear();
        for (const auto& d : drivers) only += (only.empty() ? "" : ",") + d;
    }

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

    SDL_DisplayMode mode{};
    const double refresh = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;

    int status = 0;
    {
        SceneDrawer drawer(renderer);
        if (!presentFirstScene(view, options)) {
            status = 1;
        } else {
            const bool exitAfterFirst = settings.exitAfterFirstFrame || envFlag("XALVOR_EXIT_AFTER_FIRST_FRAME");
            if (verbose()) std::signal(SIGUSR1, [](int) { statsAsked = 1; });
            FrameStats stats;
            FramePacer pacer(60, refresh);
            Pointer pointer{view, window};
            bool running = true;
            bool windowChanged = true;  // the first frame is always drawn
            std::uint64_t drawnChanges = visibleChangeCount();
            auto handle = [&](const SDL_Event& e) {
                switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT: windowChanged = true; break;  // exposed, resized, restored...
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) pointer.down(e.button.x, e.button.y);
                    break;
                case SDL_MOUSEMOTION: pointer.move(e.motion.x, e.motion.y); break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT) pointer.up(e.button.x, e.button.y);
                    break;
                case SDL_TEXTINPUT: view.typeText({TextInput::Kind::Text, typedText(e.text.text)}); break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_BACKSPACE) view.typeText({TextInput::Kind::Backspace, {}});
                    if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                        view.typeText({TextInput::Kind::Enter, {}});
                    if (e.key.keysym.sym == SDLK_ESCAPE) view.typeText({TextInput::Kind::Escape, {}});
                    break;
                default: break;
                }
            };
            pacer.start(secondsNow());
            windowRunning = 1;
            while (running) {
                // Sleep until the next update is due or an event comes in.
                SDL_Event e;
                const int waitMs = static_cast<int>(std::ceil(pacer.waitTime(secondsNow()) * 1000));
                if (SDL_WaitEventTimeout(&e, waitMs)) {
                    handle(e);
                    while (running && SDL_PollEvent(&e)) handle(e);
                }
                if (quitSignalled) running = false;
                if (!running) break;
                const double now = secondsNow();
                for (int due = pacer.takeDueUpdates(now); due > 0; --due, ++stats.updates) view.frame(pacer.step());
                const bool changed = windowChanged || visibleChangeCount() != drawnChanges || view.inTransition();
                if (changed && pacer.mayPresent(now)) {
                    drawnChanges = visibleChangeCount();
                    windowChanged = false;
                    int ow = 0, oh = 0;
                    SDL_GetRendererOutputSize(renderer, &ow, &oh);
                    drawer.drawView(view, ow, oh, fitView(view.size(), sizeOf(ow, oh)));
                    SDL_RenderPresent(renderer);
                    pacer.presented(now);
                    ++stats.drawn;
                    if (exitAfterFirst) break;
                    if (audio) audio->open();
                }
                if (statsAsked) {
                    statsAsked = 0;
                    stats.print();
                }
            }
            stats.print();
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
    setTextMeasurer(std::make_shared<FontMeasurer>());
}

}  // namespace platform::sdl
