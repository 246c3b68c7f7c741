#include "platform/system/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {
std::string& chosenFolder() {
    static std::string folder;
    return folder;
}

void reportOnce(const std::string& message) {
    static std::set<std::string> said;
    if (said.insert(message).second) std::cerr << "xalvor: " << message << '\n';
}

// "" when there is none: without HOME or XDG_DATA_HOME the game does not guess one (such as
// a folder in whatever the current folder happens to be).
std::string defaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/xalvor";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/xalvor";
    return {};
}
}  // namespace

std::string dataFolderPath() { return chosenFolder().empty() ? defaultFolder() : chosenFolder(); }

std::string dataFolder() {
    std::string folder = dataFolderPath();
    if (folder.empty()) {
        reportOnce(kNoDataFolder);
        return folder;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) reportOnce("cannot create the data folder " + folder + ": " + ec.message());
    }
    return folder;
}

void setDataFolder(const std::string& path) { chosenFolder() = path; }

std::string dataFile(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    const std::string folder = dataFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool removeFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

std::string setAside(const std::string& path, std::string& problem) {
    const std::string aside = path + ".damaged";
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        problem = std::strerror(errno);
        return {};
    }
    return aside;
}

bool writeFileAtomic(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::chmod(tmp.c_str(), 0644) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace platform
