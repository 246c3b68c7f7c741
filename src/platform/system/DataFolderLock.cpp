#include "platform/system/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/DataFolder.h"

namespace platform {

namespace {

std::string unusable(const std::string& folder, const std::string& why) {
    return "the data folder " + folder + " cannot be used (" + why + "); choose another with --data DIR";
}

}  // namespace

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

bool DataFolderLock::claim(std::string& problem) {
    const std::string folder = dataFolderPath();
    if (folder.empty()) {
        problem = kNoDataFolder;
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            problem = unusable(folder, ec.message());
            return false;
        }
    }
    const std::string path = folder + "/" + kDataFolderLockFile;
    // O_NONBLOCK and O_NOFOLLOW: whatever sits at the lock's name, the open never waits and
    // never leads elsewhere. O_CLOEXEC: a service the game starts does not inherit the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        problem = unusable(folder, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = unusable(folder, std::string(kDataFolderLockFile) + " is not a regular file");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        problem = error == EWOULDBLOCK
                      ? "the data folder " + folder +
                            " is in use by another Xalvor game; close it, or give this one another folder with --data DIR"
                      : unusable(folder, std::strerror(error));
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace platform
