#pragma once
// Test support for Wayland: a compositor of the test's own (weston, drawing with the CPU in a
// window of a virtual X server), its socket in a runtime folder of its own. The compositor is
// stopped and the folder removed when the object goes.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/Processes.h"
#include "platform/sdl/DisplayProbe.h"

namespace wltest {

class Compositor {
public:
    /// The socket's name under the runtime folder (WAYLAND_DISPLAY).
    static constexpr const char* kSocket = "wayland-test";

    /// Starts weston on X display `x11` and waits until its socket answers (30 s at most).
    explicit Compositor(const std::string& x11) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "xalvor-wayland-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;  // owner-only, as a runtime folder must be
        runtime_ = pattern;
        weston_ = std::make_unique<proctest::Child>(
            std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
                                     "--no-config", "--idle-time=0", "--width=480", "--height=800",
                                     std::string("--socket=") + kSocket},
            std::vector<std::string>{"DISPLAY=" + x11, "XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY",
                                     "WAYLAND_SOCKET"},
            (runtime_ / "weston.log").string());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string problem;
        while (weston_->exitStatus(0.02) == -1 && weston_->running() && std::chrono::steady_clock::now() < end) {
            if (platform::sdl::waylandAnswers((runtime_ / kSocket).string(), 1, problem)) {
                ready_ = true;
                return;
            }
        }
    }
    ~Compositor() {
        weston_.reset();  // SIGTERM by its pid, then SIGKILL after 2 s
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    /// True when the compositor answers on its socket.
    bool ready() const { return ready_; }
    /// The folder for XDG_RUNTIME_DIR.
    std::string runtimeDir() const { return runtime_.string(); }
    /// What weston logged, for a failure's message.
    std::string log() const { return weston_ ? weston_->errors() : ""; }

private:
    std::filesystem::path runtime_;
    std::unique_ptr<proctest::Child> weston_;
    bool ready_ = false;
};

}  // namespace wltest
