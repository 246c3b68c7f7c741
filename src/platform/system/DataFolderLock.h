#pragma once
// One game per data folder: a run claims its folder (making it when missing) and holds a lock
// on a file in it for as long as it runs, so that a second game on the same folder is told so
// at start instead of failing later on a locked database.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/FolderLock.h"

namespace platform {

/// The lock file in the data folder (it names the holder's process id; the lock is what counts).
inline constexpr const char* kDataFolderLockFile = "game.lock";

/// The claim on the data folder of this run. Released when destroyed (or when the process
/// ends, whatever way it ends).
class DataFolderLock {
public:

    /// Claims dataFolder(), making it when it is missing. False, with one line in `problem`
    /// (no "xalvor:" prefix), when there is no folder to use, it cannot be made or written, or
    /// another game holds it.
    bool claim(std::string& problem);

    /// Gives up the claim and takes back what claim() made, for a start that ends before the
    /// game used its folder: the lock file when the claim made it, then the folders it made,
    /// deepest first, each only while it is empty.
    void withdraw();

private:
    std::optional<FolderLock> lock_;
    std::vector<std::filesystem::path> madeFolders_;  // deepest first
};

}  // namespace platform
