#include "platform/system/OpenUrl.h"

#include "platform/core/Events.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::function<bool(const std::string&)>& launcher() {
    static std::function<bool(const std::string&)> l;
    return l;
}

bool acceptable(const std::string& address) {
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F || c == ' ') return false;
    return address.size() <= 2048;
}

bool launchDesktop(const std::string& address) {
    // xdg-open gets the address as its only argument; no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (const int r = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); r != 0) {
        static bool told = false;
        if (!told)
            std::cerr << "xalvor: cannot open web pages: xdg-open could not be started (" << std::strerror(r)
                      << "); the xdg-utils package provides it\n";
        told = true;
        return false;
    }
    // The launcher may wait for the browser: a thread of its own reaps it, so no frame waits.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool openUrl(const std::string& address) {
    if (!acceptable(address)) return false;
    EventLog::instance().record("open:" + address);
    auto& l = launcher();
    return l ? l(address) : launchDesktop(address);
}

void setUrlLauncher(std::function<bool(const std::string&)> l) { launcher() = std::move(l); }

}  // namespace platform
