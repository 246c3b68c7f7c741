// The real window under a virtual X display, and sound through a mixer device.
// Display tests run Xvfb themselves when it is installed, else skip, and drive the window
// from the test process through the XTEST extension.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL_audio.h>
#include <SDL_hints.h>

#include "platform/core/Audio.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneRegistry.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/ClosedWindowErrors.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/system/Verbose.h"
#include "support/HangGuard.h"

#include "XDisplay.h"  // last: it brings Xlib's macros

namespace fs = std::filesystem;
using namespace platform;
using testsupport::HangGuard;
using namespace xtest;


namespace {

// Records the touches it receives and closes its window once one has ended.
class ProbeScene : public Scene {
public:
    using Scene::Scene;
    std::vector<Point> began, ended;
    bool clickThrough = false;  // SDL's focus click-through, as the window set it

    void update(double) override {
        clickThrough = SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE);
        // A guard against a hang: a window whose touch never comes closes after 30 s.
        const auto now = std::chrono::steady_clock::now();
        if (!started_) started_ = now;
        if (now - *started_ > std::chrono::seconds(30)) sdl::requestQuit();
    }
    void touchesBegan(const std::vector<Touch>& t) override {
        for (const auto& touch : t) began.push_back(touch.location);
    }
    void touchesEnded(const std::vector<Touch>& t) override {
        for (const auto& touch : t) ended.push_back(touch.location);
        sdl::requestQuit();
    }

private:
    std::optional<std::chrono::steady_clock::time_point> started_;
};

// What the windowed run saw, passed back from the child process that ran it.
struct WindowRun {
    int status = -1, terminations = 0, clickThrough = -1;
    std::vector<Point> began, ended;
    std::string errors;  // X errors in the window's process and in the test's, one per line
};

// Opens the probe window on a display in a child process, has `drive` act on it from this
// process and reports what the window saw. False (with a failure saying why) when the
// window never showed or its process reported nothing.
bool runProbeWindow(const std::string& display, const std::function<void(XDriver&, ::Window)>& drive,
                    WindowRun& run) {
    ChildRun child([&display] {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        XSetErrorHandler(recordXError);  // SDL loads the same libX11 and keeps this handler
        std::shared_ptr<ProbeScene> probe;
        SceneRegistry::add("ProbeScene", [&probe](Size s) {
            probe = std::make_shared<ProbeScene>(s);
            return probe;
        });
        int terminations = 0;
        sdl::setTerminateHook([&terminations] { ++terminations; });
        AppOptions options;
        options.size = {300, 400};
        options.scene = "ProbeScene";
        sdl::WindowSettings settings;
        settings.scale = 1;
        settings.title = "XalvorProbe";
        settings.audio = false;
        settings.softwareRenderer = true;  // the same drawing as screenshots, without GL
        const int status = sdl::runWindow(options, settings);
        std::ostringstream out;
        out << status << ' ' << terminations;
        if (probe) {
            out << ' ' << probe->clickThrough;
            for (auto* list : {&probe->began, &probe->ended}) {
                out << ' ' << list->size();
                for (Point p : *list) out << ' ' << p.x << ' ' << p.y;
            }
        }
        out << '\n' << joined(xErrors());
        return out.str();
    });
    xErrors().clear();
    {
        XDriver driver(display);
        if (!driver.ok()) {
            ADD_FAILURE() << "cannot reach the display " << display << " with the XTEST extension";
            return false;
        }
        const ::Window window = driver.waitForWindow("XalvorProbe");
        if (!window) {
            ADD_FAILURE() << "the probe window did not show within 30 s";
            return false;
        }
        drive(driver, window);
    }
    const std::string text = child.text();
    run.errors = joined(xErrors());
    const auto newline = text.find('\n');
    if (newline != std::string::npos) run.errors += text.substr(newline + 1);
    std::istringstream in(text.substr(0, newline));
    if (!(in >> run.status >> run.terminations >> run.clickThrough)) {
        ADD_FAILURE() << "the window's process reported nothing: \"" << text << '"';
        return false;
    }
    for (auto* list : {&run.began, &run.ended}) {
        std::size_t n = 0;
        in >> n;
        for (std::size_t i = 0; i < n && in; ++i) {
            Point p;
            in >> p.x >> p.y;
            list->push_back(p);
        }
    }
    return true;
}

TEST(Display, WindowOpensAndAClickReachesTheSceneAsATouch) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    ASSERT_TRUE(runProbeWindow(
        x.display(),
        [](XDriver& d, ::Window w) {
            d.moveTo(w, 30, 100);
            d.click();
        },
        run));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.terminations, 1) << "closing the window is the application's termination";
    ASSERT_EQ(run.began.size(), 1u);
    ASSERT_EQ(run.ended.size(), 1u);
    // Window pixel (30, 100) at one pixel per point is scene point (30, 400 - 100).
    EXPECT_NEAR(run.began[0].x, 30, 1);
    EXPECT_NEAR(run.began[0].y, 300, 1);
    EXPECT_NEAR(run.ended[0].y, 300, 1);
}

// Widened to landscape, the window shows the portrait view whole between two bars: a click
// on a bar is ignored, a click on the view lands on the same scene point as before.
TEST(Display, AWidenedWindowFitsTheViewBetweenBars) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    // 300 x 400 view in a 600 x 400 window: bars 150 pixels wide on each side.
    ASSERT_TRUE(runProbeWindow(
        x.display(),
        [](XDriver& d, ::Window w) {
            d.resize(w, 600, 400);
            d.moveTo(w, 50, 100);
            d.click();
            d.moveTo(w, 180, 100);
            d.click();
        },
        run));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.began.size(), 1u) << "the click on the bar is not a touch";
    EXPECT_NEAR(run.began[0].x, 30, 1);
    EXPECT_NEAR(run.began[0].y, 300, 1);
}

// A click that gives the window its focus acts as well: two windows side by side take one
// click per move.
TEST(Display, TheClickThatFocusesTheWindowActs) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    // The focus goes to the window right as the button goes down, as a window manager does.
    ASSERT_TRUE(runProbeWindow(
        x.display(),
        [](XDriver& d, ::Window w) {
            d.moveTo(w, 30, 100);
            d.focus(w);
            d.click();
        },
        run));
    EXPECT_EQ(run.errors, "");
    // SDL drops a press that comes within a few milliseconds of the focus unless told not to;
    // whether it comes that soon is up to timing, so the setting itself is checked too.
    EXPECT_EQ(run.clickThrough, 1);
    ASSERT_EQ(run.began.size(), 1u);
    EXPECT_NEAR(run.began[0].y, 300, 1);
}

// A message sent to a window that is gone (SDL's wake-up of a window closing) gets an X error
// that must not end the program; any other error still reaches the handler that was there.
TEST(Display, AMessageToAClosedWindowDoesNotEndTheProgram) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    const std::string out = inChild([&x] {
        Display* d = XOpenDisplay(x.display().c_str());
        if (!d) return std::string("no connection");
        const ::Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(d, gone);
        auto sendTo = [d](::Window w) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.format = 8;
            XSendEvent(d, w, False, NoEventMask, &e);
            XSync(d, False);
        };
        // Xlib's own handler, which ends the program, comes before.
        sdl::ignoreSendsToClosedWindows();
        sendTo(gone);
        std::string said = "alive\n";
        XSetErrorHandler(recordXError);
        sdl::ignoreSendsToClosedWindows();  // now before it: the recorder
        sendTo(gone);
        XMapWindow(d, gone);
        XSync(d, False);
        XCloseDisplay(d);
        return said + joined(xErrors());
    });
    ASSERT_EQ(out.rfind("alive\n", 0), 0u) << "ended by the error: \"" << out << '"';
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("BadWindow"), std::string::npos) << out;
    EXPECT_NE(out.find("(request 8."), std::string::npos) << "the map request's error is passed on: " << out;
}

TEST(Display, WithoutADisplayTheWindowFailsClearly) {
    const std::string out = inChild([] {
        setenv("DISPLAY", ":98765", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        testing::internal::CaptureStderr();
        AppOptions options;
        sdl::WindowSettings settings;
        settings.audio = false;
        const int status = sdl::runWindow(options, settings);
        std::ostringstream out;
        out << status << ' ' << testing::internal::GetCapturedStderr();
        return out.str();
    });
    EXPECT_EQ(out.substr(0, 2), "1 ") << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

// The game itself, started with no window system to reach (none named, or one named that
// does not answer): it says why and how to play anyway, and ends at once with status 1 rather
// than run invisible in SDL's off-screen driver.
TEST(Display, TheGameWithoutADisplayExitsAtOnceSayingSo) {
    const std::string unset = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent ";
    const struct {
        const char* name;
        std::string env;
        const char* says;
    } cases[] = {
        {"NothingNamed", unset, "neither DISPLAY nor WAYLAND_DISPLAY"},
        {"StaleDisplay", unset + "DISPLAY=:98763 ", "DISPLAY=:98763"},
        {"StaleWayland", unset + "WAYLAND_DISPLAY=xalvor-no-such-socket ", "WAYLAND_DISPLAY=xalvor-no-such-socket"},
        {"BothStale", unset + "DISPLAY=:98763 WAYLAND_DISPLAY=xalvor-no-such-socket ", "DISPLAY=:98763 or WAYLAND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = (fs::temp_directory_path() / ("xalvor-nodisplay-" + std::to_string(getpid()))).string();
        // A game that runs on invisibly never ends by itself: a guard kills it after 30 s.
        const std::string command = "timeout -s KILL 30 " + c.env + XALVOR_BINARY + " --data " + folder + " 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) err += buf;
        const int status = pclose(pipe);
        fs::remove_all(folder);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "137: still running after 30 s";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        EXPECT_NE(err.find("cannot open a display"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    }
}

// The device SDL_mixer plays on (SDL numbers the devices it opens from 2), 0 when none plays.
SDL_AudioDeviceID playingDevice() {
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// The mixer's dummy device plays without sound hardware, so these need no real device.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::setAssetsFolder(XALVOR_ASSETS_DIR);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(Audio, EffectsOverlapAndAMissingSoundIsReportedWithoutCrash) {
    sdl::SdlAudio audio;
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device";
    EXPECT_GT(audio.duration("Chute"), 0.05);
    EXPECT_GT(audio.duration("Gagne"), audio.duration("Beep13"));
    // With its device locked the mixer stands still: no effect ends, no channel frees up. More
    // effects than channels all start all the same; a player that waited for a free channel
    // would wait for ever, and the guard ends the run.
    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    HangGuard guard("playEffect waits for the mixer", std::chrono::seconds(30));
    SDL_LockAudioDevice(device);
    for (int i = 0; i < 40; ++i) audio.playEffect(i % 2 ? "Chute" : "Gagne", 0.5);
    SDL_UnlockAudioDevice(device);
    testing::internal::CaptureStderr();
    audio.playEffect("NoSuchSound", 1);
    audio.playEffect("NoSuchSound", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NoSuchSound"), std::string::npos) << err;
    EXPECT_EQ(err.find("NoSuchSound"), err.rfind("NoSuchSound")) << "said once: " << err;
}

// ALSA's own messages about a missing card (eight lines of them) stay out of the terminal.
TEST_F(Audio, AlsaWithoutASoundCardSaysNothingOfItsOwn) {
    if (verbose()) GTEST_SKIP() << "XALVOR_VERBOSE=1 lets ALSA speak";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing::internal::CaptureStderr();
    { sdl::SdlAudio audio; }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

TEST_F(Audio, NoDeviceMeansSilenceSaidOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    {
        sdl::SdlAudio audio;
        EXPECT_FALSE(audio.hasDevice());
        audio.playEffect("Chute", 1);
        EXPECT_EQ(audio.duration("Chute"), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("silent"), std::string::npos) << err;
}

}  // namespace
