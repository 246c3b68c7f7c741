// Files from outside the program: only bounded regular files are read, never a FIFO or a
// device; JSON is parsed only when shallow; text that is not UTF-8 is dumped, not thrown.

#include "platform/system/DataFolder.h"
#include "platform/system/LocalNotifications.h"
#include "platform/system/SafeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SafeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xalvor-safe-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        setDataFolder(root.string());
    }
    void TearDown() override {
        setDataFolder("");
        fs::remove_all(root);
    }
    std::string at(const char* name) const { return (root / name).string(); }
    fs::path root;
};

// How a hostile file is put in place of the one the program reads.
struct Hostile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* problem;
};

const Hostile kHostile[] = {
    {"Folder", [](const std::string& p) { fs::create_directory(p); }, "is not a regular file"},
    {"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
    {"TooLarge", [](const std::string& p) { writeFileAtomic(p, std::string(2 * 1024 * 1024, ' ')); },
     "is larger than 1048576 bytes"},
};

TEST_F(SafeFilesTest, ReadsOnlyBoundedRegularFiles) {
    std::string problem = "stale";
    EXPECT_FALSE(readFile(at("missing"), 100, &problem));
    EXPECT_EQ(problem, "");  // missing is not a problem worth saying

    ASSERT_TRUE(writeFileAtomic(at("file"), "12345"));
    fs::create_symlink(at("file"), at("link"));
    EXPECT_EQ(readFile(at("link"), 5, &problem), "12345");  // a link to a regular file is fine
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(readFile(at("file"), 4, &problem));
    EXPECT_EQ(problem, "is larger than 4 bytes");

    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const std::string path = at(h.name);
        h.make(path);
        EXPECT_FALSE(readFile(path, 1024 * 1024, &problem));
        EXPECT_EQ(problem, h.problem);
        ReadRules rules;
        rules.maxBytes = 1024 * 1024;
        EXPECT_EQ(openFile(path, rules, &problem), -1);  // what the font, sound and picture loaders use
        EXPECT_EQ(problem, h.problem);
    }
}

// The rules the key file is read under: no link followed, only a private file of this user.
TEST_F(SafeFilesTest, StricterRulesRefuseLinksAndSharedFiles) {
    ReadRules rules;
    rules.followLinks = false;
    rules.ownerOnly = true;
    ASSERT_TRUE(writeFileAtomic(at("key"), "k"));
    ::chmod(at("key").c_str(), 0600);
    fs::create_symlink(at("key"), at("link"));
    std::string problem;
    EXPECT_EQ(readFile(at("key"), rules, &problem), "k");
    EXPECT_FALSE(readFile(at("link"), rules, &problem));
    EXPECT_EQ(problem, "is a symbolic link");
    ::chmod(at("key").c_str(), 0640);
    EXPECT_FALSE(readFile(at("key"), rules, &problem));
    EXPECT_EQ(problem, "is not a private file of this user (mode 0600)");
    const int fd = openFile(at("link"), ReadRules{}, &problem);  // links are followed by default
    EXPECT_GE(fd, 0) << problem;
    if (fd >= 0) ::close(fd);
}

TEST_F(SafeFilesTest, JsonDepthIsBoundedWithoutRecursion) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(jsonDepthWithin(deep, 64));
    EXPECT_TRUE(parseJsonBounded(deep).is_discarded());
    // Brackets inside strings, escaped quotes included, are text.
    EXPECT_TRUE(jsonDepthWithin(R"({"a": "[[[[\"[[[[", "b": [[1]]})", 3));
    EXPECT_FALSE(jsonDepthWithin(R"({"b": [[[1]]]})", 3));
    EXPECT_EQ(parseJsonBounded(R"({"b": [[2]]})", 3)["b"][0][0], 2);
    EXPECT_TRUE(parseJsonBounded("{ broken").is_discarded());
    EXPECT_TRUE(parseJsonBounded("\"\xff\"").is_discarded());  // not UTF-8
}

TEST_F(SafeFilesTest, DumpingTextThatIsNotUtf8ReplacesIt) {
    const nlohmann::json doc = {{"body", "caf\xe9 \xff"}};
    EXPECT_EQ(dumpJsonSafe(doc), "{\"body\":\"caf\xef\xbf\xbd \xef\xbf\xbd\"}");
}

// The schedule file as a hostile file: the start goes on with an empty schedule, says so once,
// sets the file aside, and a new schedule takes its place.
TEST_F(SafeFilesTest, HostileScheduleFilesGiveAnEmptyScheduleSaidOnce) {
    std::vector<Hostile> cases(std::begin(kHostile), std::end(kHostile));
    cases.push_back({"Deep", [](const std::string& p) {
                         writeFileAtomic(p, "{\"notifications\":" + std::string(100000, '[') +
                                                std::string(100000, ']') + "}");
                     },
                     "damaged"});
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        const std::string file = dataFile("notifications.json");
        fs::remove_all(file);
        h.make(file);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LocalNotifications::scheduled().empty());
        EXPECT_TRUE(LocalNotifications::scheduled().empty());
        EXPECT_EQ(LocalNotifications::badgeNumber(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // said once
        EXPECT_NE(said.find("set aside as " + file + ".damaged"), std::string::npos) << said;
        LocalNotification n{1.8e9, "caf\xe9", LocalNotification::Repeat::Day, 1, "default"};
        EXPECT_TRUE(LocalNotifications::schedule(n));
        ASSERT_EQ(LocalNotifications::scheduled().size(), 1u);
        EXPECT_EQ(LocalNotifications::scheduled()[0].body, "caf\xef\xbf\xbd");
    }
}

}  // namespace
