#include "platform/system/DataFolderLock.h"

#include <filesystem>
#include <utility>

#include "platform/system/DataFolder.h"

namespace platform {

namespace {

std::string unusable(const std::string& folder, const std::string& why) {
    return "the data folder " + folder + " cannot be used (" + why + "); choose another with --data DIR";
}

}  // namespace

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
    // The lock's file is opened close-on-exec: a service the game starts does not inherit it.
    std::string error;
    bool held = false;
    auto lock = FolderLock::take(folder + "/" + kDataFolderLockFile, error, &held);
    if (!lock) {
        problem = held ? "the data folder " + folder +
                             " is in use by another Xalvor game; close it, or give this one another folder with --data DIR"
                       : unusable(folder, error);
        return false;
    }
    lock_ = std::move(lock);
    return true;
}

}  // namespace platform
