#include "platform/system/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {
// Most bytes of the holder's process id read back from the file.
constexpr std::size_t kPidText = 16;

// The process id the holder wrote, when it reads as one.
std::string holder(int fd) {
    char text[kPidText] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pid += text[i];
    return pid;
}

// Opens `file`, making it when missing; `made` tells which. -1 with errno set on failure.
int openOrMake(const std::string& file, bool& made) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    for (int tries = 8; tries > 0; --tries) {
        fd = ::open(file.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd >= 0 || errno != EEXIST) return fd;
        fd = ::open(file.c_str(), kFlags);
        if (fd >= 0 || errno != ENOENT) return fd;
        // Removed between the two opens: make it again.
    }
    return fd;
}

// The file at `file` is still the one open as `opened`.
bool stillThere(const std::string& file, const struct stat& opened) {
    struct stat now{};
    return ::lstat(file.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
}
}  // namespace

std::optional<FolderLock> FolderLock::take(const std::string& file, std::string& error, bool* held) {
    // A holder that gives up its claim removes the file before it lets go: a file locked after
    // that is gone, and the next try locks the one that stands there now.
    constexpr int kTries = 8;
    for (int attempt = 1;; ++attempt) {
        bool made = false;
        const int fd = openOrMake(file, made);
        if (fd < 0) {
            const int err = errno;
            // Not followed: the lock must be this very file, not whatever the link names.
            struct stat st{};
            error = err == ELOOP && ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                        ? file + " is a symbolic link; remove it"
                        : file + ": " + std::strerror(err);
            return std::nullopt;
        }
        FolderLock lock(fd, file, made);
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = file + " is not a regular file";
            return std::nullopt;
        }
        if (st.st_nlink == 0 && attempt < kTries) continue;  // removed since it was opened
        // A hard link shares its bytes with another file, which noting the holder would overwrite.
        if (st.st_nlink != 1) {
            error = file + " is a hard link to another file (it has " + std::to_string(st.st_nlink) +
                    " names); remove it";
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (held) *held = err == EWOULDBLOCK;
            const std::string pid = err == EWOULDBLOCK ? holder(fd) : "";
            error = err != EWOULDBLOCK ? file + ": " + std::strerror(err)
                                       : file + " is held by " +
                                             (pid.empty() ? "another process" : "process " + pid);
            return std::nullopt;
        }
        if (!stillThere(file, st)) {
            if (attempt < kTries) continue;
            error = file + " keeps being removed";
            return std::nullopt;
        }
        // The id is only a courtesy to whoever finds the folder taken; the lock holds without it.
        const std::string pid = std::to_string(::getpid()) + "\n";
        [[maybe_unused]] const bool noted =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
        return lock;
    }
}

void FolderLock::removeFile() {
    if (fd_ < 0) return;
    ::unlink(file_.c_str());
    ::close(std::exchange(fd_, -1));
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)), madeFile_(other.madeFile_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        file_ = std::move(other.file_);
        madeFile_ = other.madeFile_;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
