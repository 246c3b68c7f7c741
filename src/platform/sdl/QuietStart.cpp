#include "platform/sdl/QuietStart.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

// True when a session bus could be started: dbus-launch is on the PATH or in /usr/bin.
bool canStartSessionBus() {
    auto runnable = [](const std::string& file) { return access(file.c_str(), X_OK) == 0; };
    if (runnable("/usr/bin/dbus-launch")) return true;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && runnable(dir + "/dbus-launch")) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

QuietSdlStart::QuietSdlStart() {
    // The locale's compose table is a large file whose parsing is most of SDL's start on X11;
    // a user's own choice is kept.
    compose_ = !std::getenv("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    bus_ = !std::getenv("DBUS_SESSION_BUS_ADDRESS") && !canStartSessionBus() &&
           setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}

QuietSdlStart::~QuietSdlStart() {
    if (compose_) unsetenv("XCOMPOSEFILE");
    if (bus_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace platform::sdl
