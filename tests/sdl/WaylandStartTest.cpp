// The windowed game on a real Wayland compositor of the test's own: it draws its first frame
// however the session names the compositor, and goes on to X11 when Wayland cannot draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Compositor.h"
#include "network/Processes.h"

#include "XDisplay.h"  // last: it brings Xlib's macros

namespace {

namespace fs = std::filesystem;

constexpr double kHangGuard = 60;  // seconds; a start takes a few at most

class DisplayWayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xtest::onPath("weston")) GTEST_SKIP() << "weston is not installed";
        ASSERT_TRUE(xtest::onPath("Xvfb"));
        x_ = std::make_unique<xtest::VirtualDisplay>();
        ASSERT_FALSE(x_->display().empty()) << "no virtual display could be started";
        wayland_ = std::make_unique<wltest::Compositor>(x_->display());
        ASSERT_TRUE(wayland_->ready()) << wayland_->log();
        std::string pattern = (fs::temp_directory_path() / "xalvor-wayland-game-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        wayland_.reset();
        x_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The windowed game that quits after its first frame, with its own data folder (`data`, else
    // one named `name`); it says which video driver it drew with. `env` wins over the
    // compositor's names.
    std::unique_ptr<proctest::Child> start(const std::string& name, std::vector<std::string> env, fs::path data = {}) {
        if (data.empty()) data = dir_ / name;
        env.insert(env.begin(), {"XDG_RUNTIME_DIR=" + wayland_->runtimeDir(),
                                 std::string("WAYLAND_DISPLAY=") + wltest::Compositor::kSocket, "DISPLAY=",
                                 "SDL_VIDEODRIVER=", "XALVOR_NETWORK=", "XALVOR_VERBOSE=1",
                                 "XALVOR_EXIT_AFTER_FIRST_FRAME=1",
                                 // SDL's Wayland driver, the decorations and the GL driver keep
                                 // memory past SDL_Quit; the game's own is checked by the X11 starts.
                                 "ASAN_OPTIONS=detect_leaks=0"});
        auto game = std::make_unique<proctest::Child>(
            std::vector<std::string>{XALVOR_BINARY, "--data", data.string()}, env, (dir_ / (name + ".err")).string());
        game->closeInput();
        return game;
    }

    std::unique_ptr<xtest::VirtualDisplay> x_;
    std::unique_ptr<wltest::Compositor> wayland_;
    fs::path dir_;
};

// However the session names the compositor, the game draws on it; with a driver list it keeps
// to the first that can draw. Started side by side: each start waits on the compositor.
TEST_F(DisplayWayland, TheGameDrawsItsFirstFrameOnTheCompositor) {
    const std::string x11 = "DISPLAY=" + x_->display();
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* driver;  // the one it drew with
    } cases[] = {
        {"only WAYLAND_DISPLAY", {}, "wayland"},
        {"wayland", {"SDL_VIDEODRIVER=wayland"}, "wayland"},
        {"Wayland", {"SDL_VIDEODRIVER=Wayland"}, "wayland"},
        {"wayland,x11 beside DISPLAY", {"SDL_VIDEODRIVER=wayland,x11", x11}, "wayland"},
        // No GL on the system: Wayland cannot give the window a renderer, X11 can.
        {"no GL, wayland,x11", {"SDL_VIDEODRIVER=wayland,x11", x11, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"}, "x11"},
    };
    std::vector<std::unique_ptr<proctest::Child>> games;
    for (const auto& c : cases) games.push_back(start(c.name, c.env));
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(games[i]->exitStatus(kHangGuard), 0) << games[i]->errors();
        EXPECT_NE(games[i]->errors().find(std::string("video driver ") + cases[i].driver + '\n'), std::string::npos)
            << games[i]->errors();
    }
}

// A Wayland start that cannot draw (no GL on the system, no other driver allowed) fails, and
// leaves the data folder as it found it: a new one is not left behind, an existing one keeps
// exactly what it had.
TEST_F(DisplayWayland, AStartThatCannotDrawLeavesTheDataFolderAsItWas) {
    const std::vector<std::string> noGl = {"SDL_VIDEODRIVER=wayland", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"};
    fs::create_directory(dir_ / "existing");
    std::ofstream(dir_ / "existing" / "kept") << "as it was";
    auto fresh = start("fresh", noGl, dir_ / "fresh" / "data");  // two folders to make
    auto existing = start("existing", noGl);
    EXPECT_EQ(fresh->exitStatus(kHangGuard), 1) << fresh->errors();
    EXPECT_EQ(existing->exitStatus(kHangGuard), 1) << existing->errors();
    EXPECT_NE(fresh->errors().find("xalvor: cannot "), std::string::npos) << fresh->errors();
    EXPECT_FALSE(fs::exists(dir_ / "fresh"));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir_ / "existing")) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"kept"});
    std::ifstream kept(dir_ / "existing" / "kept");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "as it was");
}

}  // namespace
