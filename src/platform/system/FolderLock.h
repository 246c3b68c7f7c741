#pragma once
// An exclusive claim on a folder: a lock (flock) on a file in it, held while the FolderLock
// lives and let go by the system when the process ends, however it ends.

#include <optional>
#include <string>

namespace platform {

/// A held lock on a lock file; the file itself is left in place.
class FolderLock {
public:
    /// Locks `file` (made if missing) without waiting. Nothing, with `error` set, when it
    /// cannot be made or opened, is not a regular file, has other names (a hard link, which is
    /// never written), or another open holds the lock (then
    /// `error` names the holder's process id, which the file keeps, and `held` is set).
    static std::optional<FolderLock> take(const std::string& file, std::string& error, bool* held = nullptr);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    /// Lets go of the lock.
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
