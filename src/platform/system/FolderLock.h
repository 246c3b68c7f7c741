#pragma once
// An exclusive claim on a folder: a lock (flock) on a file in it, held while the FolderLock
// lives and let go by the system when the process ends, however it ends.

#include <optional>
#include <string>
#include <utility>

namespace platform {

/// A held lock on a lock file; the file itself is left in place unless removeFile() is asked.
class FolderLock {
public:
    /// Locks `file` (made if missing) without waiting. Nothing, with `error` set, when it
    /// cannot be made or opened, is not a regular file, has other names (a hard link, which is
    /// never written), or another open holds the lock (then
    /// `error` names the holder's process id, which the file keeps, and `held` is set). A file
    /// removed by its holder while this one waited to lock it is not taken: the lock goes to the
    /// file that stands at `file` once locked.
    static std::optional<FolderLock> take(const std::string& file, std::string& error, bool* held = nullptr);

    /// True when take() made the file, which was missing.
    bool madeFile() const { return madeFile_; }
    /// Removes the file while the lock still holds, then lets go of the lock.
    void removeFile();

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    /// Lets go of the lock.
    ~FolderLock();

private:
    FolderLock(int fd, std::string file, bool made) : fd_(fd), file_(std::move(file)), madeFile_(made) {}
    int fd_ = -1;
    std::string file_;
    bool madeFile_ = false;
};

}  // namespace platform
