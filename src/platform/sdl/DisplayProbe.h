#pragma once
// Asks the window system that the environment names whether it answers, with a time limit,
// before SDL (whose connection waits for ever on a server that accepts and never replies).

#include <string>
#include <vector>

namespace platform::sdl {

/// Seconds a display has to answer a connection's first message.
inline constexpr double kDisplayAnswerSeconds = 4;

/// What the probe found of the window systems named by DISPLAY and WAYLAND_DISPLAY.
struct DisplayProbe {
    /// True when SDL may be started: a window system it may use answered, or SDL_VIDEODRIVER
    /// chose by hand a driver other than X11 and Wayland (SDL judges it).
    bool usable = false;
    /// The video drivers SDL should try, as SDL_VIDEODRIVER lists them ("x11", "wayland,x11"),
    /// so that it reaches no window system that did not answer; empty to leave it to SDL.
    std::string only;
    /// The drivers whose window systems answered (or that SDL judges), in the order SDL tries
    /// them: when one cannot give the game a window it can draw in, the next is tried.
    std::vector<std::string> drivers;
    /// Why no display can be used, when `usable` is false.
    std::string problem;
};

/// Probes the display the environment names (DISPLAY, WAYLAND_DISPLAY, and of those only the
/// ones SDL_VIDEODRIVER chooses when it is set), waiting at most `seconds` for each answer.
DisplayProbe probeDisplay(double seconds = kDisplayAnswerSeconds);

/// The X11 server named by `display` (":0", "unix:1.0", "host:10") answers its connection
/// setup within `seconds`; false with the reason in `problem`, also for a name the X
/// library would not take.
bool x11Answers(const std::string& display, double seconds, std::string& problem);

/// The Wayland compositor named by `display` (a name under XDG_RUNTIME_DIR, or an absolute
/// path) answers a round trip within `seconds`; false with the reason in `problem`, also
/// when XDG_RUNTIME_DIR does not say where the name is.
bool waylandAnswers(const std::string& display, double seconds, std::string& problem);

}  // namespace platform::sdl
