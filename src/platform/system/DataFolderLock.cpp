#include "platform/system/DataFolderLock.h"

#include <filesystem>
#include <utility>

#include "platform/system/DataFolder.h"

namespace platform {

namespace {

std::string unusable(const std::string& folder, const std::string& why) {
    return "the data folder " + folder + " cannot be used (" + why + "); choose another with --data DIR";
}

// The folders that making `folder` would make: it and its missing parents, deepest first.
std::vector<std::filesystem::path> missingFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(folder).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();  // a final slash
    std::vector<fs::path> missing;
    std::error_code ec;
    for (; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    return missing;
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
        madeFolders_ = missingFolders(folder);
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            problem = unusable(folder, ec.message());
            withdraw();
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
        withdraw();
        return false;
    }
    lock_ = std::move(lock);
    return true;
}

void DataFolderLock::withdraw() {
    if (lock_ && lock_->madeFile()) lock_->removeFile();
    lock_.reset();
    std::error_code ec;
    for (const auto& folder : madeFolders_) {
        // Only an empty folder goes: whatever another program put there meanwhile stays.
        if (!std::filesystem::remove(folder, ec)) break;
    }
    madeFolders_.clear();
}

}  // namespace platform
