// The real window under a virtual X display, and sound through a mixer device.
// Display tests run Xvfb themselves when it and xdotool are installed, else skip.
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL_hints.h>

#include "platform/core/Audio.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneRegistry.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/system/Verbose.h"

namespace fs = std::filesystem;
using namespace platform;


namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A virtual X server on a display number it picks itself (so that tests running side by side
// never share one), stopped when the object goes.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x640x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        } else {
            stop();
        }
    }
    ~VirtualDisplay() { stop(); }
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

// Records the touches it receives; clicks itself through xdotool once it is on screen.
class ProbeScene : public Scene {
public:
    ProbeScene(Size size, std::string clicks) : Scene(size), clicks_(std::move(clicks)) {}
    std::vector<Point> began, ended;
    std::thread clicker;
    std::atomic<int> clickStatus{-1};
    bool clickThrough = false;  // SDL's focus click-through, as the window set it

    void update(double) override {
        clickThrough = SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE);
        if (!clicker.joinable()) {
            clicker = std::thread([this] {
                clickStatus = std::system(("xdotool search --sync --name '^XalvorProbe$' " + clicks_ + " >/dev/null 2>&1").c_str());
            });
            started_ = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() - started_ > std::chrono::seconds(15)) sdl::requestQuit();
    }
    void touchesBegan(const std::vector<Touch>& t) override {
        for (const auto& touch : t) began.push_back(touch.location);
    }
    void touchesEnded(const std::vector<Touch>& t) override {
        for (const auto& touch : t) ended.push_back(touch.location);
        sdl::requestQuit();
    }

private:
    std::string clicks_;  // xdotool commands run on the window (%1)
    std::chrono::steady_clock::time_point started_;
};

// What the windowed run saw, passed back from the child process that ran it.
struct WindowRun {
    int status = -1, clickStatus = -1, terminations = 0, clickThrough = -1;
    std::vector<Point> began, ended;
};

// Runs `body` in a child process and returns what it printed back. SDL's video start-up
// leaves system libraries' buffers (D-Bus, X extensions) allocated for the process's life;
// the child drops them by leaving with _exit, so the leak checker of this process sees only
// the game's own memory.
std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(fds[0]);
        const std::string out = body();
        [[maybe_unused]] auto written = write(fds[1], out.data(), out.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 30000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    kill(child, SIGKILL);  // no effect once it has left
    waitpid(child, nullptr, 0);
    return text;
}

// Opens the probe window on a display, runs the xdotool commands `clicks` on it and reports
// what it saw.
bool runProbeWindow(const std::string& display, const std::string& clicks, WindowRun& run) {
    const std::string text = inChild([&display, &clicks] {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::shared_ptr<ProbeScene> probe;
        SceneRegistry::add("ProbeScene", [&probe, &clicks](Size s) {
            probe = std::make_shared<ProbeScene>(s, clicks);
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
            if (probe->clicker.joinable()) probe->clicker.join();
            out << ' ' << probe->clickStatus.load() << ' ' << probe->clickThrough;
            for (auto* list : {&probe->began, &probe->ended}) {
                out << ' ' << list->size();
                for (Point p : *list) out << ' ' << p.x << ' ' << p.y;
            }
        }
        return out.str();
    });
    std::istringstream in(text);
    if (!(in >> run.status >> run.terminations >> run.clickStatus >> run.clickThrough)) return !text.empty();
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
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    ASSERT_TRUE(runProbeWindow(x.display(), "mousemove --window %1 30 100 click 1", run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.clickStatus, 0);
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
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    // 300 x 400 view in a 600 x 400 window: bars 150 pixels wide on each side.
    ASSERT_TRUE(runProbeWindow(x.display(),
                               "windowsize --sync %1 600 400 sleep 0.3 "
                               "mousemove --window %1 50 100 click 1 sleep 0.2 "
                               "mousemove --window %1 180 100 click 1",
                               run));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.clickStatus, 0);
    ASSERT_EQ(run.began.size(), 1u) << "the click on the bar is not a touch";
    EXPECT_NEAR(run.began[0].x, 30, 1);
    EXPECT_NEAR(run.began[0].y, 300, 1);
}

// A click that gives the window its focus acts as well: two windows side by side take one
// click per move.
TEST(Display, TheClickThatFocusesTheWindowActs) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual display could be started";
    WindowRun run;
    // The focus goes to the window right as the button goes down, as a window manager does.
    ASSERT_TRUE(runProbeWindow(x.display(), "mousemove --window %1 30 100 windowfocus %1 click 1", run));
    EXPECT_EQ(run.clickStatus, 0);
    // SDL drops a press that comes within a few milliseconds of the focus unless told not to;
    // whether it comes that soon is up to timing, so the setting itself is checked too.
    EXPECT_EQ(run.clickThrough, 1);
    ASSERT_EQ(run.began.size(), 1u);
    EXPECT_NEAR(run.began[0].y, 300, 1);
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
        const std::string command = c.env + XALVOR_BINARY + " --data " + folder + " 2>&1 >/dev/null";
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) err += buf;
        const int status = pclose(pipe);
        fs::remove_all(folder);
#if defined(__SANITIZE_ADDRESS__)
        const auto limit = std::chrono::seconds(5);  // the sanitized program alone takes most of a second to load
#else
        const auto limit = std::chrono::seconds(1);
#endif
        EXPECT_LT(std::chrono::steady_clock::now() - start, limit);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        EXPECT_NE(err.find("cannot open a display"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    }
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
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) audio.playEffect(i % 2 ? "Chute" : "Gagne", 0.5);  // more than channels
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "never blocks";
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
