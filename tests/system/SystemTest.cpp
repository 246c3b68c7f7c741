#include "platform/core/Events.h"
#include "platform/system/DataFolder.h"
#include "platform/system/DataFolderLock.h"
#include "platform/system/LocalNotifications.h"
#include "platform/system/OpenUrl.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    // A folder of its own for each test: the process remembers some files by their path for
    // the rest of its run (a damaged schedule it could not set aside), which must not reach
    // the next test.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xalvor-sys-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        setDataFolder((root / "data").string());
    }
    void TearDown() override {
        setDataFolder("");
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(DataFolderTest, DefaultsToXdgDataHomeAndIsCreatedOnDemand) {
    setDataFolder("");
    std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(dataFolder(), (root / "xdg" / "xalvor").string());
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "xalvor"));
    if (saved.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// Without HOME or XDG_DATA_HOME there is no folder: no guess in the current folder.
TEST_F(DataFolderTest, NoHomeMeansNoDataFolder) {
    setDataFolder("");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dataFolderPath(), "");
    EXPECT_EQ(dataFile("notifications.json"), "");
    DataFolderLock lock;
    std::string problem;
    EXPECT_FALSE(lock.claim(problem));
    EXPECT_EQ(problem, kNoDataFolder);
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    if (!xdg.empty()) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

// One claim at a time on a folder (the lock is on an open file, so this holds in one process
// as between two); the claim makes the folder and ends with its holder.
TEST_F(DataFolderTest, OneClaimAtATime) {
    std::string problem;
    {
        DataFolderLock first, second;
        ASSERT_TRUE(first.claim(problem)) << problem;
        EXPECT_TRUE(fs::is_regular_file(root / "data" / kDataFolderLockFile));
        EXPECT_FALSE(second.claim(problem));
        EXPECT_NE(problem.find("is in use by another Xalvor game"), std::string::npos) << problem;
    }
    DataFolderLock again;
    EXPECT_TRUE(again.claim(problem)) << problem;

    setDataFolder((root / "other").string());
    fs::create_directories(root / "other");
    ASSERT_EQ(::mkfifo((root / "other" / kDataFolderLockFile).c_str(), 0600), 0);
    DataFolderLock fifo;
    EXPECT_FALSE(fifo.claim(problem));  // at once: the lock's name is opened without waiting
    EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;

    // A lock file that is a hard link to another file: that file is left as it is.
    setDataFolder((root / "linked").string());
    fs::create_directories(root / "linked");
    std::ofstream(root / "precious") << "keep me";
    fs::create_hard_link(root / "precious", root / "linked" / kDataFolderLockFile);
    DataFolderLock linked;
    EXPECT_FALSE(linked.claim(problem));
    EXPECT_NE(problem.find("is a hard link to another file"), std::string::npos) << problem;
    EXPECT_EQ(readFile((root / "precious").string()), "keep me");

    // A lock file that is a symbolic link, to a file or to nothing: neither is touched.
    for (const char* target : {"precious", "nothing"}) {
        SCOPED_TRACE(target);
        setDataFolder((root / "symlinked" / target).string());
        fs::create_directories(root / "symlinked" / target);
        fs::create_symlink(root / target, root / "symlinked" / target / kDataFolderLockFile);
        DataFolderLock symlinked;
        EXPECT_FALSE(symlinked.claim(problem));
        EXPECT_NE(problem.find(kDataFolderLockFile + std::string(" is a symbolic link; remove it")), std::string::npos) << problem;
    }
    EXPECT_EQ(readFile((root / "precious").string()), "keep me");
    EXPECT_FALSE(fs::exists(root / "nothing"));
}

// A claim given up before the game used its folder leaves the folder as the claim found it.
TEST_F(DataFolderTest, AWithdrawnClaimTakesBackOnlyWhatItMade) {
    auto entries = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    };
    fs::create_directory(root);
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

TEST_F(DataFolderTest, FilesAreWrittenAtomicallyReadAndRemoved) {
    std::string file = dataFile("JeuXalvor100.db");
    EXPECT_EQ(file, (root / "data" / "JeuXalvor100.db").string());
    EXPECT_FALSE(fileExists(file));
    EXPECT_FALSE(readFile(file).has_value());
    ASSERT_TRUE(writeFileAtomic(file, std::string("old\0bytes", 9)));
    ASSERT_TRUE(writeFileAtomic(file, "new"));
    EXPECT_EQ(readFile(file), "new");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "data"), fs::directory_iterator()), 1);
    EXPECT_TRUE(removeFile(file));
    EXPECT_FALSE(fileExists(file));
    EXPECT_TRUE(removeFile(file));  // already gone
    EXPECT_FALSE(writeFileAtomic((root / "missing-folder" / "x").string(), "x"));
}

TEST_F(DataFolderTest, FileNamesCannotLeaveTheFolder) {
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "/etc/passwd"}) EXPECT_EQ(dataFile(bad), "") << bad;
}

TEST_F(DataFolderTest, NotificationScheduleAndBadgeLiveInAJsonFile) {
    EXPECT_TRUE(LocalNotifications::scheduled().empty());
    EXPECT_EQ(LocalNotifications::badgeNumber(), 0);
    LocalNotification daily{1.8e9, "Come back and play!", LocalNotification::Repeat::Day, 1, "default"};
    ASSERT_TRUE(LocalNotifications::schedule(daily));
    ASSERT_TRUE(LocalNotifications::setBadgeNumber(3));
    auto got = LocalNotifications::scheduled();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], daily);
    EXPECT_EQ(LocalNotifications::badgeNumber(), 3);
    ASSERT_TRUE(LocalNotifications::cancelAll());
    EXPECT_TRUE(LocalNotifications::scheduled().empty());
    EXPECT_EQ(LocalNotifications::badgeNumber(), 3);  // cancelling keeps the badge

    ASSERT_TRUE(writeFileAtomic(dataFile("notifications.json"),
                                R"({"badge": "x", "notifications": [{"fireDate": "soon"}, 7, {"body": "ok"}]})"));
    auto kept = LocalNotifications::scheduled();
    ASSERT_EQ(kept.size(), 1u);  // entries of the wrong shape are skipped
    EXPECT_EQ(kept[0].body, "ok");
    EXPECT_EQ(LocalNotifications::badgeNumber(), 0);
}

// A damaged schedule is set aside, never over one set aside before, and a new one takes its
// place; when it cannot be set aside it is kept, and this run saves no schedule over it.
TEST_F(DataFolderTest, ADamagedScheduleIsSetAsideNotOverwritten) {
    const std::string file = dataFile("notifications.json");
    const LocalNotification daily{1.8e9, "Come back and play!", LocalNotification::Repeat::Day, 1, "default"};
    for (const std::string& aside : {file + ".damaged", file + ".damaged.2"}) {
        SCOPED_TRACE(aside);
        ASSERT_TRUE(writeFileAtomic(file, "{ broken " + aside));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LocalNotifications::scheduled().empty());
        EXPECT_TRUE(LocalNotifications::schedule(daily));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "xalvor: " + file + " is damaged; starting an empty schedule (set aside as " + aside + ")\n");
        EXPECT_EQ(readFile(aside), "{ broken " + aside);
        EXPECT_EQ(LocalNotifications::scheduled().size(), 1u);
    }

    for (int n = 3; n <= 100; ++n) writeFileAtomic(file + ".damaged." + std::to_string(n), "");
    ASSERT_TRUE(writeFileAtomic(file, "{ broken"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LocalNotifications::scheduled().empty());
    EXPECT_FALSE(LocalNotifications::schedule(daily));
    EXPECT_FALSE(LocalNotifications::setBadgeNumber(2));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be set aside (there are 100 set aside already)"), std::string::npos) << said;
    EXPECT_EQ(readFile(file), "{ broken");
}

TEST_F(DataFolderTest, SavedFilesFollowTheUmask) {
    const std::string file = dataFile("notifications.json");
    for (const mode_t mask : {mode_t{077}, mode_t{002}}) {
        const mode_t old = ::umask(mask);
        const bool written = LocalNotifications::setBadgeNumber(1);
        ::umask(old);
        ASSERT_TRUE(written);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0666 & ~mask)) << mask;
    }
}

// Temporary copies a killed save left behind go at the next start, for the files named; a
// save that may still be in progress, copies of other files, other tails and folders stay.
TEST_F(DataFolderTest, StaleTemporaryCopiesOfTheNamedFilesAreCleared) {
    const fs::path data = dataFolder();
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    auto make = [&](const std::string& name, bool stale) {
        std::ofstream(data / name) << "{";
        if (stale) fs::last_write_time(data / name, old);
    };
    make("notifications.json.tmpAb3xYz", true);
    make("held-reports.json.tmpAb3xYz", true);
    make("notifications.json.tmpRecent", false);
    make("notifications.json.tmp12", true);
    make("notifications.json.tmpAb3xY.", true);
    make("notifications.json.tmpAb3x\xc3\xa9", true);
    make("other.json.tmpAb3xYz", true);
    make(".tmpAb3xYz", true);
    fs::create_directory(data / "notifications.json.tmpFolder");
    fs::last_write_time(data / "notifications.json.tmpFolder", old);
    const char* const files[] = {"notifications.json", "held-reports.json"};
    EXPECT_EQ(removeStaleDataTemporaries(files), 2);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"notifications.json.tmpRecent", "notifications.json.tmp12",
                                           "notifications.json.tmpAb3xY.", "notifications.json.tmpAb3x\xc3\xa9",
                                           "other.json.tmpAb3xYz", ".tmpAb3xYz", "notifications.json.tmpFolder"}));
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    seedRandom(7);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(uniform32());
    seedRandom(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(uniform32(), first[i]);
    EXPECT_EQ(uniform(0), 0u);
    EXPECT_EQ(uniform(1), 0u);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        std::uint32_t v = uniform(7);
        ASSERT_LT(v, 7u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    for (int i = 0; i < 100; ++i) ASSERT_LT(uniform(100000), 100000u);
}

TEST(OpenUrlTest, OpensOnlyWebAddressesAsOneArgumentAndLogsThem) {
    std::vector<std::string> opened;
    setUrlLauncher([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    EventLog::instance().clear();
    EXPECT_TRUE(openUrl("https://example.org/apps?id=1&x=$(reboot)"));
    for (const char* bad : {"", "file:///etc/passwd", "-h", "javascript:alert(1)", "https://a b", "https://a\nb"})
        EXPECT_FALSE(openUrl(bad)) << bad;
    setUrlLauncher(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/apps?id=1&x=$(reboot)"});
    EXPECT_EQ(EventLog::instance().takeAll(), std::vector<std::string>{"open:https://example.org/apps?id=1&x=$(reboot)"});
}

}  // namespace
