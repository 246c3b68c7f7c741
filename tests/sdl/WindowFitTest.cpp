// Where the view goes in a window of any shape, how clicks map back to the scene, and the
// pacing of updates and frames. Pure functions: no display needed.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/sdl/FramePacer.h"
#include "platform/sdl/WindowFit.h"

using namespace platform;
using namespace platform::sdl;

namespace {

struct FitCase {
    std::string name;
    Size window;
    ViewPlacement expected;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// The view is the default 375 x 667 portrait.
constexpr Size kView{375, 667};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, TheViewShowsWholeAndCentredWithBars) {
    const FitCase& c = GetParam();
    const ViewPlacement p = fitView(kView, c.window);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_LE(p.x + p.width, c.window.width);
    EXPECT_LE(p.y + p.height, c.window.height);
    if (p.height > 0) {
        EXPECT_NEAR(double(p.width) / p.height, kView.width / kView.height, 0.02) << "the aspect is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowShapes, Fit,
    ::testing::Values(FitCase{"exactSize", {375, 667}, {0, 0, 375, 667}},
                      FitCase{"doubleSize", {750, 1334}, {0, 0, 750, 1334}},
                      FitCase{"tallPortrait", {375, 900}, {0, 116, 375, 667}},
                      FitCase{"landscape", {1000, 600}, {331, 0, 337, 600}},
                      FitCase{"maximisedFullHd", {1920, 1050}, {665, 0, 590, 1050}},
                      FitCase{"tiny", {40, 30}, {11, 0, 17, 30}},
                      FitCase{"emptyWindow", {0, 600}, {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(WindowToScene, ClicksMapThroughTheFitAndBarsAreIgnored) {
    // Landscape window 1000 x 600: the view is 337 x 600 at x 331, scale 600 / 667.
    const Size window{1000, 600};
    const double k = 600.0 / 667;
    auto at = [&](double x, double y) { return windowToScene({x, y}, window, kView, kView); };
    const auto centre = at(331 + 337 / 2.0, 300);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 187.5, 1.0);
    EXPECT_NEAR(centre->y, 333.5, 0.5);
    const auto topLeft = at(331, 0);
    ASSERT_TRUE(topLeft);
    EXPECT_NEAR(topLeft->x, 0, 1.0);
    EXPECT_NEAR(topLeft->y, 667, 1e-9);
    const auto low = at(331 + 100 * k, 600 - 50 * k);
    ASSERT_TRUE(low);
    EXPECT_NEAR(low->x, 100, 1.0);
    EXPECT_NEAR(low->y, 50, 1.0);
    EXPECT_FALSE(at(100, 300)) << "left bar";
    EXPECT_FALSE(at(900, 300)) << "right bar";
    EXPECT_FALSE(at(331 + 337, 300)) << "the view's right edge is outside it";
    EXPECT_FALSE(windowToScene({5, 5}, {0, 0}, kView, kView)) << "no window";

    // A finger that slid onto a bar maps outside the scene instead of being lost.
    const Point off = windowToSceneUnbounded({100, 300}, window, kView, kView);
    EXPECT_LT(off.x, 0);
}

TEST(WindowToScene, TheSceneKeepsItsAspectFillInsideTheView) {
    // A scene built square in a portrait view is cropped left and right, as on the phone.
    const Size window{375, 667};
    const auto centre = windowToScene({187.5, 333.5}, window, kView, {500, 500});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 250, 1e-9);
    EXPECT_NEAR(centre->y, 250, 1e-9);
    const auto left = windowToScene({0, 333.5}, window, kView, {500, 500});
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->x, 250 - 187.5 * 500 / 667, 1e-9);
}

TEST(WindowToScene, TheMinimumWindowKeepsTheViewUsable) {
    const Size least = minimumWindowSize(kView);
    EXPECT_EQ(least.width, 188);
    EXPECT_EQ(least.height, 334);
    const Size small = minimumWindowSize({100, 100});
    EXPECT_EQ(small.width, 160) << "never below 160 pixels";
}

TEST(FramePacerTest, UpdatesRunOnAFixedScheduleAndSleepInBetween) {
    FramePacer pacer(60, 60);
    pacer.start(10.0);
    EXPECT_EQ(pacer.takeDueUpdates(10.0), 1) << "the first update is due at once";
    EXPECT_EQ(pacer.takeDueUpdates(10.001), 0);
    EXPECT_NEAR(pacer.waitTime(10.001), 1.0 / 60 - 0.001, 1e-9);
    EXPECT_EQ(pacer.takeDueUpdates(10.0 + 2.5 / 60), 2) << "late updates are made up";
    EXPECT_NEAR(pacer.waitTime(10.0 + 2.5 / 60), 0.5 / 60, 1e-9) << "on the original schedule";
    // A long stall: a tenth of a second is made up, the rest dropped.
    EXPECT_EQ(pacer.takeDueUpdates(15.0), FramePacer::kMaxCatchUp);
    EXPECT_NEAR(pacer.waitTime(15.0), 1.0 / 60, 1e-9);
    // Over a second of steady ticks, exactly 60 updates.
    int total = 0;
    for (int ms = 1; ms <= 1000; ++ms) total += pacer.takeDueUpdates(15.0005 + ms / 1000.0);
    EXPECT_EQ(total, 60);
}

TEST(FramePacerTest, FramesAreNotPresentedFasterThanTheDisplayRefreshes) {
    FramePacer slow(60, 30);
    slow.presented(1.0);
    EXPECT_FALSE(slow.mayPresent(1.0 + 1.0 / 60));
    EXPECT_TRUE(slow.mayPresent(1.0 + 1.0 / 30));
    FramePacer unknown(60, 0);  // a display that reports no rate counts as 60 Hz
    unknown.presented(1.0);
    EXPECT_TRUE(unknown.mayPresent(1.0 + 1.0 / 60));
    EXPECT_FALSE(unknown.mayPresent(1.0 + 1.0 / 120));
}

}  // namespace
