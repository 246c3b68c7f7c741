// Held reports: merged per leaderboard and achievement, in a file that survives the game; a
// file that cannot be used is said and set aside.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include "app/network/HeldReports.h"
#include "platform/system/DataFolder.h"
#include "support/FifoGuard.h"

namespace {

using app::HeldReport;
using app::HeldReports;

class HeldReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-held-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ + "/held-reports.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_, file_;
};

const HeldReport kScore{HeldReport::Kind::Score, "grp.classement", -7, 0};
const HeldReport kAchievement{HeldReport::Kind::Achievement, "grp.online1", 0, 100};

TEST_F(HeldReportsTest, ReportsAreKeptOnceEachAcrossStartsAndTheFileGoesWhenEmpty) {
    {
        HeldReports held(file_);
        held.add(kScore);
        held.add(kAchievement);
        held.add(kScore);
    }
    HeldReports again(file_);
    EXPECT_EQ(again.all(), (std::vector<HeldReport>{kScore, kAchievement}));
    again.remove(kScore);
    again.remove(kAchievement);
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// One entry per leaderboard (the best score) and per achievement (the highest percent), as
// the service keeps them: many reports merge, and the best never falls off.
TEST_F(HeldReportsTest, ReportsMergeToTheBestPerBoardAndAchievement) {
    HeldReports held(file_);
    for (int round = 0; round < 40; ++round) {
        for (std::int64_t v : {5, 9, 2}) held.add({HeldReport::Kind::Score, "grp.classement", v + round, 0});
        char id[8];
        std::snprintf(id, sizeof id, "a%d", round % 20);
        for (double p : {100.0, 20.0, 50.0}) held.add({HeldReport::Kind::Achievement, id, 0, p});
    }
    held.add({HeldReport::Kind::Achievement, "grp.online1", 0, 30});
    held.add({HeldReport::Kind::Achievement, "grp.online1", 0, 60});
    ASSERT_EQ(held.all().size(), 22u);
    EXPECT_EQ(held.all().front(), (HeldReport{HeldReport::Kind::Score, "grp.classement", 48, 0}));
    EXPECT_EQ(held.all().back(), (HeldReport{HeldReport::Kind::Achievement, "grp.online1", 0, 60}));
    EXPECT_EQ(HeldReports(file_).all(), held.all());

    // A delivered report drops what it covers, not a better one that came meanwhile.
    held.remove({HeldReport::Kind::Score, "grp.classement", 40, 0});
    held.remove({HeldReport::Kind::Achievement, "grp.online1", 0, 60});
    ASSERT_EQ(held.all().size(), 21u);
    EXPECT_EQ(held.all().front().value, 48);
    EXPECT_EQ(held.all().back().id, "a19");

    // A file written by hand with several entries for one board loads as one.
    ASSERT_TRUE(platform::writeFileAtomic(
        file_, R"([{"id":"grp.classement","score":3},{"id":"grp.classement","score":30},{"id":"grp.classement","score":4}])"));
    EXPECT_EQ(HeldReports(file_).all(), (std::vector<HeldReport>{{HeldReport::Kind::Score, "grp.classement", 30, 0}}));
}

// A file the game cannot use is said once and set aside, never overwritten; damaged entries
// in a good file are said and the others kept.
TEST_F(HeldReportsTest, AFileThatCannotBeUsedIsSaidAndSetAside) {
    std::optional<testsupport::FifoGuard> fifo;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::size_t kept;
        const char* said;  // part of the one line on stderr
        bool setAside;
    } cases[] = {
        {"not json", [](const std::string& p) { platform::writeFileAtomic(p, "{{{"); }, 0, "is damaged", true},
        {"an object", [](const std::string& p) { platform::writeFileAtomic(p, R"({"id":"grp.online1","percent":100})"); },
         0, "is damaged", true},
        {"nested deep", [](const std::string& p) { platform::writeFileAtomic(p, std::string(5000, '[') + std::string(5000, ']')); },
         0, "is damaged", true},
        {"mixed entries",
         [](const std::string& p) {
             platform::writeFileAtomic(p, R"([{"id":"grp.online1","percent":100},{"id":5,"score":1},
                {"id":"grp.x","percent":"a"},{"id":"grp.x","percent":1e9},{"id":"","score":3},
                {"id":"grp.classement","score":12},7])");
         },
         2, "5 damaged reports skipped", false},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, 0, "is not a regular file", true},
        {"a fifo", [&](const std::string& p) { ASSERT_TRUE(fifo.emplace(p).ok()); }, 0, "is not a regular file", true},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, 0,
         "is not a regular file", true},
        {"too large", [](const std::string& p) { platform::writeFileAtomic(p, std::string(HeldReports::kFileCap + 1, ' ')); },
         0, "is larger than", true},
    };
    const std::string aside = file_ + ".damaged";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file_);
        std::filesystem::remove_all(aside);
        c.make(file_);
        const auto type = std::filesystem::symlink_status(file_).type();
        testing::internal::CaptureStderr();
        HeldReports held(file_);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(held.all().size(), c.kept);
        EXPECT_FALSE(fifo && fifo->released()) << "the FIFO was waited on";
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.setAside) {
            EXPECT_NE(said.find("set aside as " + aside), std::string::npos) << said;
            EXPECT_EQ(std::filesystem::symlink_status(aside).type(), type);
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file_)));
            held.add(kScore);  // a fresh file, the one set aside untouched
            EXPECT_EQ(HeldReports(file_).all(), std::vector<HeldReport>{kScore});
            EXPECT_EQ(std::filesystem::symlink_status(aside).type(), type);
        }
    }
}

// A second unusable file is set aside beside the first, which stays as it was.
TEST_F(HeldReportsTest, EveryFileSetAsideIsKept) {
    for (const char* text : {"{first", "{second", "{third"}) {
        platform::writeFileAtomic(file_, text);
        testing::internal::CaptureStderr();
        HeldReports held(file_);
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(platform::readFile(file_ + ".damaged"), "{first");
    EXPECT_EQ(platform::readFile(file_ + ".damaged.2"), "{second");
    EXPECT_EQ(platform::readFile(file_ + ".damaged.3"), "{third");
}

}  // namespace
