#include "platform/system/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>

#include <fcntl.h>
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

// Copies of one file set aside at most (".damaged", ".damaged.2", ...).
constexpr int kMostSetAside = 100;

// A temporary file of writeFileAtomic: the target's name, ".tmp", then kTemporaryLength of
// these letters (mkstemp's tail, which the key's temporary file has, is the same).
constexpr const char* kTemporaryMark = ".tmp";
constexpr std::size_t kTemporaryLength = 6;
constexpr std::string_view kTemporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A temporary file this old belongs to no write in progress (a write takes milliseconds).
constexpr auto kStaleTemporaryAge = std::chrono::minutes(1);

// Opens a new temporary file beside `path` with mode 0666 less the umask, as any file the
// program makes; `tmp` receives its name. -1 when none could be made.
int openTemporary(const std::string& path, std::string& tmp) {
    thread_local std::minstd_rand pick{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + kTemporaryMark;
        for (std::size_t i = 0; i < kTemporaryLength; ++i) tmp += kTemporaryLetters[letter(pick)];
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Renames `from` to `to` unless something is at `to` already (errno EEXIST then).
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    // A file system without the flag: look first, then rename.
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// "" when there is none: without HOME or XDG_DATA_HOME the game does not guess one (such as
// a folder in whatever the current folder happens to be).
std::string defaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/xalvor";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/xalvor";
    return {};
}
}  // namespace

std::string defaultDataFolder() { return defaultFolder(); }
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
    // Never over a file set aside before: the player may want that one back too.
    for (int n = 1; n <= kMostSetAside; ++n) {
        std::string aside = path + ".damaged";
        if (n > 1) aside += '.' + std::to_string(n);
        if (renameNoReplace(path, aside)) return aside;
        if (errno != EEXIST) {
            problem = std::strerror(errno);
            return {};
        }
    }
    problem = "there are " + std::to_string(kMostSetAside) + " set aside already";
    return {};
}

bool setAsideSaying(const std::string& path, const std::string& why, const std::string& lost, const std::string& kept) {
    std::string problem;
    const std::string aside = setAside(path, problem);
    std::cerr << "xalvor: " << path << ' ' << why << "; " << lost;
    if (aside.empty()) {
        std::cerr << ", and it cannot be set aside (" << problem << "): " << kept << '\n';
        return false;
    }
    std::cerr << " (set aside as " << aside << ")\n";
    return true;
}

bool writeFileAtomic(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    std::string tmp;
    const int fd = openTemporary(path, tmp);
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
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

namespace {
// The name of the file `name` is a temporary copy of, when its tail is exactly the one
// writeFileAtomic (or mkstemp) makes; "" otherwise.
std::string_view temporaryOf(std::string_view name) {
    const std::size_t mark = std::strlen(kTemporaryMark);
    if (name.size() <= mark + kTemporaryLength) return {};
    const std::string_view tail = name.substr(name.size() - kTemporaryLength);
    if (tail.find_first_not_of(kTemporaryLetters) != std::string_view::npos) return {};
    const std::string_view file = name.substr(0, name.size() - kTemporaryLength - mark);
    return name.substr(file.size(), mark) == kTemporaryMark ? file : std::string_view();
}

// Removes the stale temporary files in `folder` of the files `ofFile` accepts.
template <typename OfFile>
int removeStale(const fs::path& folder, OfFile ofFile) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    int removed = 0;
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const std::string_view file = temporaryOf(name); file.empty() || !ofFile(file)) continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(it->symlink_status(fileEc))) continue;
        const auto written = fs::last_write_time(it->path(), fileEc);
        if (fileEc || fs::file_time_type::clock::now() - written < kStaleTemporaryAge) continue;
        removed += fs::remove(it->path(), fileEc) ? 1 : 0;
    }
    return removed;
}
}  // namespace

int removeStaleTemporaries(const std::string& path) {
    const fs::path target(path);
    const std::string file = target.filename().string();
    return removeStale(target.parent_path(), [&](std::string_view name) { return name == file; });
}

int removeStaleDataTemporaries(std::span<const char* const> files) {
    const std::string folder = dataFolderPath();
    if (folder.empty()) return 0;
    return removeStale(folder, [&](std::string_view name) {
        return std::find(files.begin(), files.end(), name) != files.end();
    });
}

}  // namespace platform
