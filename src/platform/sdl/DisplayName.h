#pragma once
// Display names read as the X and Wayland client libraries read them, so that the display
// check asks the very server SDL will connect to, and refuses a name SDL could not use.

#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

/// Where the X server named by DISPLAY listens, in the order the X library tries: a unix socket,
/// then a TCP host and port.
struct X11Address {
    /// The unix socket's path; empty for TCP alone.
    std::string socket;
    /// The socket is also tried as an abstract name first, as the X library does.
    bool abstract = false;
    /// The TCP host (without brackets) and port; empty when only the socket is tried. Both are set
    /// for ":N", whose server the X library seeks on localhost when no socket answers.
    std::string host;
    int port = 0;
};

/// The address of "[protocol/][host]:number[.screen]" or of a socket's path (optionally with
/// ".screen"); nullopt for a name the X library would not take.
std::optional<X11Address> x11Address(const std::string& display);

/// The socket of a Wayland display name: an absolute path, else the name under
/// XDG_RUNTIME_DIR; nullopt, with the reason in `problem`, when XDG_RUNTIME_DIR is no folder.
std::optional<std::string> waylandSocket(const std::string& display, std::string& problem);

/// The drivers of an SDL_VIDEODRIVER value ("x11", "wayland,x11"...), in order; none when empty.
std::vector<std::string> videoDriverList(const char* value);

/// "NAME=value" for a line of text, a very long value cut short.
std::string shownSetting(const std::string& name, const std::string& value);

}  // namespace platform::sdl
