#include "platform/sdl/QuietStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where X's input method keeps its parsed compose table: $XDG_CACHE_HOME/xalvor/compose (by
// default ~/.cache/xalvor/compose), made when missing. "" when the user named a cache
// (XCOMPOSECACHE) or has X's own (~/.compose-cache), and where X uses none: for root and for
// a set-id program.
std::string composeCacheFolder() {
    if (std::getenv("XCOMPOSECACHE")) return {};
    if (getuid() == 0 || getuid() != geteuid() || getgid() != getegid()) return {};
    const char* home = std::getenv("HOME");
    const bool hasHome = home && *home == '/';
    if (hasHome && isFolder(std::string(home) + "/.compose-cache")) return {};
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string base = xdg && *xdg == '/' ? xdg : hasHome ? std::string(home) + "/.cache" : "";
    if (base.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(base + "/xalvor", ec);
    const std::string folder = base + "/xalvor/compose";
    mkdir(folder.c_str(), 0700);
    return isFolder(folder) ? folder : "";
}

}  // namespace

QuietSdlStart::QuietSdlStart(For what) {
    // X's input method parses the locale's compose table as SDL starts, tens of milliseconds
    // that were most of the start on X11; kept parsed in a cache folder, later starts read it
    // in well under one.
    if (what == For::Window) {
        const std::string cache = composeCacheFolder();
        composeCache_ = !cache.empty() && setenv("XCOMPOSECACHE", cache.c_str(), 0) == 0;
    }
    bus_ = !std::getenv("DBUS_SESSION_BUS_ADDRESS") && !canStartSessionBus() &&
           setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}

QuietSdlStart::~QuietSdlStart() {
    if (composeCache_) unsetenv("XCOMPOSECACHE");
    if (bus_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace platform::sdl
