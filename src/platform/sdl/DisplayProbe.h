#pragma once
// Asks the window system that the environment names whether it answers, with a time limit,
// before SDL (whose connection waits for ever on a server that accepts and never replies).

#include <string>

namespace platform::sdl {

/// Seconds a display has to answer a connection's first message.
inline constexpr double kDisplayAnswerSeconds = 4;

/// What the probe found of the window systems named by DISPLAY and WAYLAND_DISPLAY.
struct DisplayProbe {
    /// True when SDL may be started: a named window system answered, or the video driver
    /// was chosen by hand (SDL_VIDEODRIVER), or a name could not be probed (SDL decides).
    bool usable = false;
    /// The one window system SDL should use ("x11" or "wayland"), empty to leave it to SDL.
    std::string only;
    /// Why no display can be used, when `usable` is false.
    std::string problem;
};

/// Probes the display the environment names, waiting at most `seconds` for each answer.
DisplayProbe probeDisplay(double seconds = kDisplayAnswerSeconds);

/// The X11 server named by `display` (":0", "unix:1.0", "host:10") answers its connection
/// setup within `seconds`; false with the reason in `problem`, true also when the name
/// is of a kind this probe does not know (left to SDL).
bool x11Answers(const std::string& display, double seconds, std::string& problem);

/// The Wayland compositor named by `display` (a name under XDG_RUNTIME_DIR, or an absolute
/// path) answers a round trip within `seconds`; false with the reason in `problem`.
bool waylandAnswers(const std::string& display, double seconds, std::string& problem);

}  // namespace platform::sdl
