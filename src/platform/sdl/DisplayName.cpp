/*
 * Reads display settings the way the client libraries do. DISPLAY becomes a unix socket path, a
 * TCP host and port, or both. WAYLAND_DISPLAY becomes a socket path under XDG_RUNTIME_DIR.
 * SDL_VIDEODRIVER is split into its driver names, and settings are formatted for one-line
 * messages. Names the libraries would refuse give nullopt, so the display check fails rather than
 * probing the wrong server.
 */
#include "platform/sdl/DisplayName.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform::sdl {

namespace {

// An empty string is not a number.
bool allDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool isSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// "/path/to/socket" or "/path/to/socket.screen", as the X library takes them.
X11Address socketPath(const std::string& display) {
    X11Address a;
    a.socket = display;
    const std::size_t dot = display.rfind('.');
    // A path that is itself a socket is kept whole. Otherwise a trailing dot and digits not
    // starting with '0' is a screen and is cut: "/tmp/sock.1" becomes "/tmp/sock".
    if (!isSocket(display) && dot != std::string::npos && allDigits(display.substr(dot + 1)) && display[dot + 1] != '0')
        a.socket = display.substr(0, dot);
    return a;
}

}  // namespace

std::optional<X11Address> x11Address(const std::string& display) {
    if (!display.empty() && display.front() == '/') return socketPath(display);
    // The protocol is everything before the last '/', and the rest is host, colon and number.
    const std::size_t slash = display.rfind('/');
    const std::string protocol = slash == std::string::npos ? "" : display.substr(0, slash);
    const std::string name = slash == std::string::npos ? display : display.substr(slash + 1);
    // The last colon, so the colons of an IPv6 host stay in the host.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const std::size_t dot = rest.find('.');
    const std::string number = rest.substr(0, dot);
    // At most 9 digits, so atoi below cannot overflow.
    if (!allDigits(number) || number.size() > 9) return std::nullopt;
    if (dot != std::string::npos && !allDigits(rest.substr(dot + 1))) return std::nullopt;
    const int n = std::atoi(number.c_str());

    X11Address a;
    // A host that is not "unix" and no "unix" protocol means TCP only, on X's port 6000 plus the
    // display number.
    if (protocol != "unix" && !host.empty() && host != "unix") {
        if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return std::nullopt;
        // Keeps 6000 + n within 65535: ":1" is port 6001.
        if (n > 65535 - 6000) return std::nullopt;
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        a.host = host;
        a.port = 6000 + n;
        return a;
    }
    if (!protocol.empty() && protocol != "unix") return std::nullopt;
    // Local display: the socket for that number, tried as an abstract name first.
    a.socket = "/tmp/.X11-unix/X" + number;
    a.abstract = true;
    if (protocol.empty() && host.empty() && n <= 65535 - 6000) {
        // No protocol and no host: a server that listens on TCP alone is reached on localhost.
        a.host = "localhost";
        a.port = 6000 + n;
    }
    return a;
}

std::optional<std::string> waylandSocket(const std::string& display, std::string& problem) {
    // An absolute name is the socket itself.
    if (!display.empty() && display.front() == '/') return display;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime directory is taken.
    if (!runtime || runtime[0] != '/') {
        problem = shownSetting("WAYLAND_DISPLAY", display) + " cannot be found: XDG_RUNTIME_DIR is not set to a folder";
        return std::nullopt;
    }
    return std::string(runtime) + "/" + display;
}

std::vector<std::string> videoDriverList(const char* value) {
    std::vector<std::string> drivers;
    const std::string all = value ? value : "";
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        // Empty pieces are skipped: "wayland,,x11" gives two drivers.
        if (end > start) drivers.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return drivers;
}

std::string shownSetting(const std::string& name, const std::string& value) {
    constexpr std::size_t kLongest = 80;
    if (value.size() <= kLongest) return name + "=" + value;
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return name + "=" + value.substr(0, cut) + "...";
}

}  // namespace platform::sdl
