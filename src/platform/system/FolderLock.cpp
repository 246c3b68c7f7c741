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
}  // namespace

std::optional<FolderLock> FolderLock::take(const std::string& file, std::string& error, bool* held) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int err = errno;
        // Not followed: the lock must be this very file, not whatever the link names.
        struct stat st{};
        error = err == ELOOP && ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                    ? file + " is a symbolic link; remove it"
                    : file + ": " + std::strerror(err);
        return std::nullopt;
    }
    FolderLock lock(fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = file + " is not a regular file";
        return std::nullopt;
    }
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
    // The id is only a courtesy to whoever finds the folder taken; the lock holds without it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
