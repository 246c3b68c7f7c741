// The game started on a live virtual display: the display opens whatever form of its name is
// given, on every start while the machine is busy, and a signal during the start ends the game
// as it asks.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/Processes.h"
#include "platform/sdl/DisplayProbe.h"

#include "XDisplay.h"  // last: it brings Xlib's macros

namespace {

namespace fs = std::filesystem;

constexpr double kHangGuard = 60;  // seconds; a start takes well under one

// While alive, this process and every process it starts run on one CPU of those it may use.
class OneCpu {
public:
    OneCpu() {
        if (::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &before_)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
            return;
        }
    }
    ~OneCpu() {
        if (pinned_) ::sched_setaffinity(0, sizeof before_, &before_);
    }

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

// A process that only spins, killed by its pid when the object goes.
class BusyLoop {
public:
    BusyLoop() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;) __asm__ __volatile__("");  // kept by the compiler
        }
    }
    ~BusyLoop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    pid_t pid_ = -1;
};

// Xvfb listening on TCP alone. Started with a number of its own (it holds that number's lock
// file), not with -displayfd: a server on TCP alone that picks its number takes no lock, and
// a server started beside it would take the same number.
class TcpDisplay {
public:
    TcpDisplay() {
        std::string problem;
        for (int n = 100 + ::getpid() % 400, tries = 0; tries < 20 && number_.empty(); ++n, ++tries) {
            const std::string number = std::to_string(n);
            if (platform::sdl::x11Answers("unix:" + number, 1, problem)) continue;  // taken
            server_ = std::make_unique<proctest::Child>(
                std::vector<std::string>{"Xvfb", ":" + number, "-screen", "0", "640x640x24", "-listen", "tcp",
                                         "-nolisten", "unix", "-nolisten", "local"},
                std::vector<std::string>{}, "/dev/null");
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (server_->exitStatus(0.02) == -1 && server_->running() && std::chrono::steady_clock::now() < end) {
                if (platform::sdl::x11Answers("localhost:" + number, 1, problem)) {
                    number_ = number;
                    return;
                }
            }
            server_.reset();  // the number is taken: the next one
        }
    }
    /// Its display number, or "" when none could be started.
    const std::string& number() const { return number_; }

private:
    std::unique_ptr<proctest::Child> server_;
    std::string number_;
};

class DisplayStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xtest::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        x_ = std::make_unique<xtest::VirtualDisplay>();  // a server that resets when its last client leaves
        if (x_->display().empty()) GTEST_SKIP() << "no virtual display could be started";
        std::string pattern = (fs::temp_directory_path() / "xalvor-display-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        x_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The windowed game on the display, with its own data folder; `env` wins over the defaults.
    std::unique_ptr<proctest::Child> start(std::vector<std::string> env = {}) {
        ++runs_;
        env.insert(env.begin(), {"DISPLAY=" + x_->display(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XALVOR_NETWORK="});
        return std::make_unique<proctest::Child>(
            std::vector<std::string>{XALVOR_BINARY, "--data", (dir_ / ("data" + std::to_string(runs_))).string()}, env,
            (dir_ / ("err" + std::to_string(runs_))).string());
    }

    std::unique_ptr<xtest::VirtualDisplay> x_;
    fs::path dir_;
    int runs_ = 0;
};

// The same on a busy machine: the display, a busy loop and the games share one CPU, so that
// the server, the check and the window's own connection take turns as on a loaded machine.
class BusyDisplayStart : public DisplayStart {
protected:
    void SetUp() override {
        DisplayStart::SetUp();
        if (IsSkipped()) return;
        cpu_.emplace();  // the loop and the games inherit it
        busy_.emplace();
    }
    void TearDown() override {
        busy_.reset();
        DisplayStart::TearDown();
        cpu_.reset();
    }

    std::optional<OneCpu> cpu_;
    std::optional<BusyLoop> busy_;
};

// Each start is the display's only client while it lasts, and its check of the display comes
// just before the window's own connection.
TEST_F(BusyDisplayStart, ALiveDisplayOpensOnEveryStart) {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized start costs three times as much; the race itself is counted in the release build.
    constexpr int kStarts = 4;
#else
    constexpr int kStarts = 12;
#endif
    int refused = 0;
    std::string said;
    for (int i = 0; i < kStarts; ++i) {
        auto game = start({"XALVOR_EXIT_AFTER_FIRST_FRAME=1"});
        game->closeInput();
        if (game->exitStatus(kHangGuard) != 0) {
            ++refused;
            said += game->errors();
        }
    }
    EXPECT_EQ(refused, 0) << "of " << kStarts << " starts:\n" << said;
}

// Every form of a name the X library takes reaches the server.
TEST_F(DisplayStart, EveryFormOfALiveDisplayNameOpens) {
    const std::string number = x_->display().substr(1);
    const std::vector<std::vector<std::string>> cases = {
        {"DISPLAY=:" + number + ".0"},
        {"DISPLAY=unix/:" + number},
        {"SDL_VIDEODRIVER=wayland,X11", "XDG_RUNTIME_DIR=" + dir_.string()},
    };
    for (const auto& env : cases) {
        SCOPED_TRACE(env.front());
        auto with = env;
        with.push_back("XALVOR_EXIT_AFTER_FIRST_FRAME=1");
        auto game = start(with);
        game->closeInput();
        EXPECT_EQ(game->exitStatus(kHangGuard), 0) << game->errors();
        EXPECT_EQ(game->errors(), "");
    }
}

// A server that listens on TCP alone (no socket file, no abstract socket) opens under ":N" as
// the X library finds it, on localhost once no socket answers, and under its TCP names; a name
// that allows the socket alone finds nothing there, as the X library finds nothing.
TEST_F(DisplayStart, AServerOnTcpAloneOpensUnderItsNumber) {
    TcpDisplay tcp;
    ASSERT_FALSE(tcp.number().empty()) << "no virtual display on TCP could be started";
    const std::string number = tcp.number();
    const struct Case {
        std::string display;
        bool opens;
    } cases[] = {
        {":" + number, true},
        {":" + number + ".0", true},
        {"localhost:" + number, true},
        {"tcp/localhost:" + number, true},
        {"unix:" + number, false},
        {"unix/:" + number, false},
    };
    std::vector<std::unique_ptr<proctest::Child>> games;  // side by side
    for (const auto& c : cases) {
        games.push_back(start({"DISPLAY=" + c.display, "XALVOR_EXIT_AFTER_FIRST_FRAME=1"}));
        games.back()->closeInput();
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(cases[i].display);
        EXPECT_EQ(games[i]->exitStatus(kHangGuard), cases[i].opens ? 0 : 1) << games[i]->errors();
        if (!cases[i].opens) {
            EXPECT_NE(games[i]->errors().find("no window system answers at DISPLAY=" + cases[i].display),
                      std::string::npos)
                << games[i]->errors();
        }
    }
}

// SIGINT or SIGTERM at any moment of a start: it ends the game at once (killed by the signal),
// or closes a window already shown (status 0); never a refused display.
TEST_F(BusyDisplayStart, ASignalDuringTheStartEndsItWithoutBlamingTheDisplay) {
    for (int i = 0; i < 6; ++i) {
        const int sig = i % 2 ? SIGTERM : SIGINT;
        SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(i * 80) + " ms");
        auto game = start();
        game->closeInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 80));
        ::kill(game->pid(), sig);
        const int status = game->exitStatus(kHangGuard);
        if (status != 0) {
            EXPECT_EQ(game->signalled(0), sig) << "status " << status << ": " << game->errors();
        }
        EXPECT_EQ(game->errors().find("cannot open a display"), std::string::npos) << game->errors();
    }
}

}  // namespace
