#include "platform/sdl/DisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::sdl {

namespace {

using Clock = std::chrono::steady_clock;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0) return (p.revents & events) != 0;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Connects without blocking past the deadline; false with the reason.
bool connectBy(Fd& s, const sockaddr* addr, socklen_t len, Clock::time_point deadline, std::string& why) {
    if (::connect(s.fd, addr, len) == 0) return true;
    if (errno != EINPROGRESS && errno != EAGAIN) {
        why = std::strerror(errno);
        return false;
    }
    if (!waitFor(s.fd, POLLOUT, deadline)) {
        why = "no connection";
        return false;
    }
    int err = 0;
    socklen_t errLen = sizeof err;
    ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &errLen);
    if (err != 0) why = std::strerror(err);
    return err == 0;
}

// Unix socket at `path`; an abstract one when `abstract`.
bool connectUnix(Fd& s, const std::string& path, bool abstract, Clock::time_point deadline, std::string& why) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof addr.sun_path) {
        why = "socket path too long";
        return false;
    }
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    s.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (connectBy(s, reinterpret_cast<const sockaddr*>(&addr), len, deadline, why)) return true;
    ::close(s.fd);
    s.fd = -1;
    return false;
}

bool connectTcp(Fd& s, const std::string& host, int port, Clock::time_point deadline, std::string& why) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int r = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); r != 0) {
        why = ::gai_strerror(r);
        return false;
    }
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        s.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s.fd < 0) continue;
        ok = connectBy(s, a->ai_addr, a->ai_addrlen, deadline, why);
        if (!ok) {
            ::close(s.fd);
            s.fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

// Sends `message` and waits for any byte back: a server that answers at all is alive.
bool roundTrip(Fd& s, const unsigned char* message, std::size_t size, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(s.fd, message + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(s.fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    if (!waitFor(s.fd, POLLIN, deadline)) return false;
    unsigned char byte = 0;
    return ::recv(s.fd, &byte, 1, 0) == 1;
}

}  // namespace

bool x11Answers(const std::string& display, double seconds, std::string& problem) {
    // [host]:number[.screen]; "unix" or no host is the local socket.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos || display.find('/') != std::string::npos) return true;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    char* end = nullptr;
    const long number = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || (*end && *end != '.') || number < 0 || number > 59535) return true;
    if (colon > 0 && display[colon - 1] == ':') return true;  // DECnet, not ours to judge

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Fd s;
    std::string why;
    bool connected = false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // Xlib tries the abstract socket first, then the file.
        connected = connectUnix(s, path, true, deadline, why) || connectUnix(s, path, false, deadline, why);
    } else {
        connected = connectTcp(s, host, 6000 + static_cast<int>(number), deadline, why);
    }
    if (!connected) {
        problem = "no window system answers at DISPLAY=" + display;
        return false;
    }
    // The connection setup, protocol 11.0, little-endian, without authorisation: any reply
    // (accepted, refused or asking for more) shows the server is there.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!roundTrip(s, setup, sizeof setup, deadline)) {
        problem = "the window system at DISPLAY=" + display + " does not answer";
        return false;
    }
    return true;
}

bool waylandAnswers(const std::string& display, double seconds, std::string& problem) {
    std::string path = display;
    if (path.empty() || path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return true;  // SDL says why
        path = std::string(runtime) + "/" + display;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Fd s;
    std::string why;
    if (!connectUnix(s, path, false, deadline, why)) {
        problem = "no window system answers at WAYLAND_DISPLAY=" + display;
        return false;
    }
    // wl_display.sync(new callback 2): the compositor answers with the callback's done event.
    const std::uint32_t words[3] = {1, (12u << 16) | 0u, 2};
    unsigned char message[12];
    std::memcpy(message, words, sizeof message);  // the wire is in host order
    if (!roundTrip(s, message, sizeof message, deadline)) {
        problem = "the window system at WAYLAND_DISPLAY=" + display + " does not answer";
        return false;
    }
    return true;
}

DisplayProbe probeDisplay(double seconds) {
    DisplayProbe result;
    if (envSet("SDL_VIDEODRIVER")) {
        result.usable = true;
        return result;
    }
    const bool x11 = envSet("DISPLAY");
    const bool wayland = envSet("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        result.problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return result;
    }
    std::string x11Problem, waylandProblem;
    const bool x11Ok = x11 && x11Answers(std::getenv("DISPLAY"), seconds, x11Problem);
    const bool waylandOk = wayland && waylandAnswers(std::getenv("WAYLAND_DISPLAY"), seconds, waylandProblem);
    result.usable = x11Ok || waylandOk;
    if (x11Ok != waylandOk) result.only = x11Ok ? "x11" : "wayland";
    if (!result.usable) result.problem = !x11Problem.empty() ? x11Problem : waylandProblem;
    if (!result.usable && x11 && wayland) result.problem = x11Problem + "; " + waylandProblem;
    return result;
}

}  // namespace platform::sdl
