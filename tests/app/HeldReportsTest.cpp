// Held reports: kept once each, bounded, in a file that survives the game and a damaged one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/HeldReports.h"
#include "platform/system/DataFolder.h"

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

TEST_F(HeldReportsTest, OnlyTheBestScoreOfABoardIsHeldAndTheOldestGoBeyondTheBound) {
    HeldReports held(file_);
    for (std::int64_t v : {5, 9, 2}) held.add({HeldReport::Kind::Score, "grp.classement", v, 0});
    ASSERT_EQ(held.all().size(), 1u);
    EXPECT_EQ(held.all()[0].value, 9);
    for (std::size_t i = 0; i < HeldReports::kMaxHeld; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "a%zu", i);
        held.add({HeldReport::Kind::Achievement, id, 0, 100});
    }
    ASSERT_EQ(held.all().size(), HeldReports::kMaxHeld);
    EXPECT_EQ(held.all().front().id, "a0");  // the score, oldest, went first
    EXPECT_EQ(HeldReports(file_).all(), held.all());
}

TEST_F(HeldReportsTest, DamagedEntriesAreSkippedAndADamagedFileHoldsNothing) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t kept;
    } cases[] = {
        {"not json", "{{{", 0},
        {"an object", R"({"id":"grp.online1","percent":100})", 0},
        {"mixed entries",
         R"([{"id":"grp.online1","percent":100},{"id":5,"score":1},{"id":"grp.x","percent":"a"},
            {"id":"grp.x","percent":1e9},{"id":"","score":3},{"id":"grp.classement","score":12},7])",
         2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::writeFileAtomic(file_, c.text));
        EXPECT_EQ(HeldReports(file_).all().size(), c.kept) << c.name;
    }
}

}  // namespace
