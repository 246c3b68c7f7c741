#pragma once
// Test support for the real window: a virtual X server of the test's own, a connection that
// drives windows on it through the XTEST extension with X errors collected rather than fatal,
// and a child process to run the window in.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) stay out of the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xtest {

/// True when `tool` is a command on the PATH.
inline bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// A virtual X server on a display number it picks itself (so that tests running side by side
/// never share one), stopped when the object goes.
class VirtualDisplay {
public:
    /// Starts Xvfb and waits for its display number (30 s at most).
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
        while (poll(&pfd, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        } else {
            stop();
        }
    }
    ~VirtualDisplay() { stop(); }
    /// ":N", or "" when the server did not start.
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

/// X errors of this process, collected by recordXError rather than fatal (Xlib's own handler
/// exits), so that a test fails saying which request went wrong.
inline std::vector<std::string>& xErrors() {
    static std::vector<std::string> errors;
    return errors;
}

/// An Xlib error handler that adds the error, as a line of text, to xErrors().
inline int recordXError(Display* display, XErrorEvent* e) {
    char text[256] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::ostringstream s;
    s << "X error " << text << " (request " << int(e->request_code) << '.' << int(e->minor_code)
      << ", resource 0x" << std::hex << e->resourceid << std::dec << ", serial " << e->serial << ')';
    xErrors().push_back(s.str());
    return 0;
}

/// The lines, each ended by a newline.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + '\n';
    return all;
}

/// The test's own connection to the display: it finds the probe window and moves the pointer,
/// clicks (through the XTEST extension, as a real mouse), resizes and focuses the window as a
/// user and a window manager would.
class XDriver {
public:
    /// Connects to display `name` and collects its errors in xErrors().
    explicit XDriver(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        XSetErrorHandler(recordXError);
        int event = 0, error = 0, major = 0, minor = 0;
        hasTest_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    ~XDriver() {
        if (display_) XCloseDisplay(display_);
    }
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    /// True when the display answered and has the XTEST extension.
    bool ok() const { return display_ && hasTest_; }

    /// The viewable top-level window titled `title`; 0 when none shows within 30 s (a hang guard).
    ::Window waitForWindow(const std::string& title) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (::Window w = find(title)) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    /// Puts the pointer on window pixel (x, y).
    void moveTo(::Window w, int x, int y) {
        int rx = 0, ry = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rx, &ry, &child)) return;
        XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
        XSync(display_, False);
    }
    /// Presses and releases the left button where the pointer is.
    void click() {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }
    /// Resizes the window; the new size reaches its owner before any later input does.
    // reaches its owner before any later input does.
    void resize(::Window w, int width, int height) {
        XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }
    /// Presses and releases the key that types `sym` in the keyboard's layout, with Shift held
    /// when `sym` is on the key's shifted level, as a real keyboard does; false when no key
    /// types it.
    bool typeKey(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        if (!code || !shift) return false;
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XSync(display_, False);
        return true;
    }
    /// Presses and releases a key that types the Unicode character `cp` alone, as an input
    /// method or an on-screen keyboard sends one code point: a key the layout leaves without
    /// symbols, given that character's keysym (a key of its own for each call, as the window
    /// reads a key's symbols when it handles the press, maybe after a later call); false when
    /// no such key is left.
    bool typeCodePoint(char32_t cp) {
        int lowest = 0, highest = 0;
        XDisplayKeycodes(display_, &lowest, &highest);
        if (spare_ == 0) spare_ = highest;
        while (spare_ >= lowest && XkbKeycodeToKeysym(display_, static_cast<KeyCode>(spare_), 0, 0) != NoSymbol) --spare_;
        if (spare_ < lowest) return false;
        const auto code = static_cast<KeyCode>(spare_--);
        KeySym sym = 0x1000000 + cp;
        XChangeKeyboardMapping(display_, code, 1, &sym, 1);
        XSync(display_, False);
        if (XkbKeycodeToKeysym(display_, code, 0, 0) != sym) return false;
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
        return true;
    }
    /// Gives the window the keyboard focus.
    void focus(::Window w) {
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

private:
    int spare_ = 0;  // the next key typeCodePoint may give a character
    ::Window find(const std::string& title) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
        ::Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                name(children[i]) == title)
                found = children[i];
        }
        if (children) XFree(children);
        return found;
    }
    // WM_NAME as its bytes, whatever its encoding.
    std::string name(::Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display_, w, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), items);
        if (data) XFree(data);
        return text;
    }

    Display* display_;
    bool hasTest_ = false;
};

/// A child process running `body`, whose printed text is read back. SDL's video start-up
/// leaves system libraries' buffers (D-Bus, X extensions) allocated for the process's life;
/// the child drops them by leaving with _exit, so the leak checker of this process sees only
/// the game's own memory. Killed by its pid when the object goes.
class ChildRun {
public:
    /// Forks and runs `body` in the child, which then leaves.
    explicit ChildRun(const std::function<std::string()>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid_ == 0) {
            close(fds[0]);
            const std::string out = body();
            [[maybe_unused]] auto written = write(fds[1], out.data(), out.size());
            _exit(0);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~ChildRun() { stop(); }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    /// All it printed, once it ends (a hang guard kills it after 60 s of silence).
    std::string text() {
        std::string text;
        char buf[512];
        pollfd pfd{fd_, POLLIN, 0};
        while (fd_ >= 0 && poll(&pfd, 1, 60000) > 0) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        stop();
        return text;
    }

private:
    void stop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (pid_ > 0) {
            kill(pid_, SIGKILL);  // no effect once it has left
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int fd_ = -1;
};

/// What `body` prints in a child process.
inline std::string inChild(const std::function<std::string()>& body) { return ChildRun(body).text(); }

}  // namespace xtest
