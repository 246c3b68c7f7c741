// A claim on the data folder given up before the game used it: the folder is left as the claim
// found it.
#include "platform/system/DataFolder.h"
#include "platform/system/DataFolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class DataFolderWithdraw : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("xalvor-withdraw-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directory(root);
    }
    void TearDown() override {
        setDataFolder("");
        fs::remove_all(root);
    }
    std::set<std::string> entries(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    }
    fs::path root;
};

TEST_F(DataFolderWithdraw, TakesBackOnlyWhatTheClaimMade) {
    std::string problem;
    // Two missing folders, named with a final slash: both go, their parent stays.
    setDataFolder((root / "new" / "data").string() + "/");
    {
        DataFolderLock lock;
        ASSERT_TRUE(lock.claim(problem)) << problem;
        ASSERT_TRUE(fs::exists(root / "new" / "data" / kDataFolderLockFile));
        lock.withdraw();
    }
    EXPECT_TRUE(entries(root).empty());

    // An existing folder keeps what it had, an earlier game's lock file included.
    fs::create_directory(root / "old");
    std::ofstream(root / "old" / "kept") << "kept";
    setDataFolder((root / "old").string());
    for (const std::set<std::string>& had : {std::set<std::string>{"kept"}, {"kept", kDataFolderLockFile}}) {
        if (had.count(kDataFolderLockFile)) std::ofstream(root / "old" / kDataFolderLockFile) << "1\n";
        DataFolderLock lock;
        ASSERT_TRUE(lock.claim(problem)) << problem;
        lock.withdraw();
        EXPECT_EQ(entries(root / "old"), had);
    }

    // A made folder that got something else meanwhile stays, with that in it.
    setDataFolder((root / "filled").string());
    DataFolderLock lock;
    ASSERT_TRUE(lock.claim(problem)) << problem;
    std::ofstream(root / "filled" / "other") << "not the game's";
    lock.withdraw();
    EXPECT_EQ(entries(root / "filled"), std::set<std::string>{"other"});

    // Withdrawn, the folder can be claimed again.
    DataFolderLock again;
    EXPECT_TRUE(again.claim(problem)) << problem;
}

}  // namespace
