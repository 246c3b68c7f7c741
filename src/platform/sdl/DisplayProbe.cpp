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
#include <optional>
#include <vector>

#include <strings.h>

#include "platform/sdl/DisplayName.h"

namespace platform::sdl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNoAnswer = "no window system answers at ";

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
    const std::string shown = shownSetting("DISPLAY", display);
    const std::optional<X11Address> address = x11Address(display);
    if (!address) {
        problem = shown + " is not a display name";
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Fd s;
    std::string why;
    bool connected = false;
    if (!address->socket.empty()) {
        // The X library tries the abstract socket first, then the file, then TCP where the name allows.
        connected = (address->abstract && connectUnix(s, address->socket, true, deadline, why)) ||
                    connectUnix(s, address->socket, false, deadline, why);
    }
    if (!connected && !address->host.empty()) connected = connectTcp(s, address->host, address->port, deadline, why);
    if (!connected) {
        problem = kNoAnswer + shown;
        return false;
    }
    // A connection setup for protocol 0.0, which every server refuses at once with a reply. A
    // setup it accepted would make the check a client, and often the only one: when it left,
    // a server that resets after its last client (Xvfb, Xorg) would drop the window's own
    // connection arriving during that reset.
    const unsigned char setup[12] = {'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!roundTrip(s, setup, sizeof setup, deadline)) {
        problem = "the window system at " + shown + " does not answer";
        return false;
    }
    return true;
}

bool waylandAnswers(const std::string& display, double seconds, std::string& problem) {
    const std::optional<std::string> path = waylandSocket(display, problem);
    if (!path) return false;
    const std::string shown = shownSetting("WAYLAND_DISPLAY", display);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Fd s;
    std::string why;
    if (!connectUnix(s, *path, false, deadline, why)) {
        problem = kNoAnswer + shown;
        return false;
    }
    // wl_display.sync(new callback 2): the compositor answers with the callback's done event.
    const std::uint32_t words[3] = {1, (12u << 16) | 0u, 2};
    unsigned char message[12];
    std::memcpy(message, words, sizeof message);  // the wire is in host order
    if (!roundTrip(s, message, sizeof message, deadline)) {
        problem = "the window system at " + shown + " does not answer";
        return false;
    }
    return true;
}

namespace {

// One window system SDL may be given, and what its check found.
struct Candidate {
    std::string driver;  // as SDL_VIDEODRIVER names it
    bool answers = false;
    std::string problem;
};

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Checks the window system behind an X11 or Wayland driver; any other driver is SDL's to judge.
Candidate check(const std::string& driver, double seconds) {
    Candidate c{driver, true, {}};
    if (sameName(driver, "x11")) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) {
            c.answers = x11Answers(display, seconds, c.problem);
        } else {
            c = {driver, false, "DISPLAY is not set"};
        }
    } else if (sameName(driver, "wayland")) {
        // The Wayland library's own default name.
        const char* display = std::getenv("WAYLAND_DISPLAY");
        c.answers = waylandAnswers(display && *display ? display : "wayland-0", seconds, c.problem);
    }
    return c;
}

// The problems of the candidates that did not answer, in one phrase.
std::string problemOf(const std::vector<Candidate>& candidates) {
    std::string places, all;
    bool allUnanswered = true;
    for (const auto& c : candidates) {
        if (c.answers) continue;
        const bool unanswered = c.problem.rfind(kNoAnswer, 0) == 0;
        allUnanswered = allUnanswered && unanswered;
        if (unanswered) places += (places.empty() ? "" : " or ") + c.problem.substr(std::strlen(kNoAnswer));
        all += (all.empty() ? "" : "; ") + c.problem;
    }
    return allUnanswered ? kNoAnswer + places : all;
}

}  // namespace

DisplayProbe probeDisplay(double seconds) {
    DisplayProbe result;
    std::vector<Candidate> candidates;
    const std::vector<std::string> byHand = videoDriverList(std::getenv("SDL_VIDEODRIVER"));
    if (!byHand.empty()) {
        // The drivers chosen by hand, in their order, less the window systems that do not answer.
        for (const auto& driver : byHand) {
            candidates.push_back(check(driver, seconds));
            if (!candidates.back().answers) continue;
            result.only += (result.only.empty() ? "" : ",") + driver;
            result.drivers.push_back(driver);
        }
        result.usable = !result.only.empty();
    } else {
        if (envSet("DISPLAY")) candidates.push_back(check("x11", seconds));
        if (envSet("WAYLAND_DISPLAY")) candidates.push_back(check("wayland", seconds));
        if (candidates.empty()) {
            result.problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return result;
        }
        // SDL's own order decides between two that answer: X11, then Wayland, as they stand here.
        for (const auto& c : candidates) {
            if (!c.answers) continue;
            result.only = result.usable ? "" : c.driver;
            result.usable = true;
            result.drivers.push_back(c.driver);
        }
    }
    if (!result.usable) result.problem = problemOf(candidates);
    return result;
}

}  // namespace platform::sdl
