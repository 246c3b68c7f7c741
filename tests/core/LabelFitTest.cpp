// Labels whose text would leave the visible part of the view are drawn smaller, about their
// anchor; labels that fit are drawn as they are.
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

using namespace platform;

namespace {

using HAlign = LabelNode::HorizontalAlignment;

// Every character half the pixel size wide; lines 1.2 times it high, the baseline at 0.9.
class MonoMeasurer : public TextMeasurer {
public:
    TextMetrics measure(const std::string&, const std::string& text, int px) override {
        ++asked;
        return {0.5 * px * static_cast<double>(text.size()), 1.2 * px, 0.9 * px, rightToLeft};
    }
    int asked = 0;
    bool rightToLeft = false;  // what every line reads as
};

class LabelFit : public ::testing::Test {
protected:
    void SetUp() override {
        setTextMeasurer(measurer_);
        view_.presentScene(scene_);
    }
    void TearDown() override { setTextMeasurer(nullptr); }

    LabelNodePtr label(const std::string& text, Point at, HAlign align, double size = 20) {
        auto l = LabelNode::create("System");
        l->setText(text);
        l->setPosition(at.x, at.y);
        l->setFontSize(size);
        l->setHorizontalAlignment(align);
        scene_->addChild(l);
        return l;
    }
    static void expectInside(const Rect& r, const Rect& visible) {
        constexpr double e = 1e-9;
        EXPECT_GE(r.origin.x, visible.origin.x - e);
        EXPECT_GE(r.origin.y, visible.origin.y - e);
        EXPECT_LE(r.origin.x + r.size.width, visible.origin.x + visible.size.width + e);
        EXPECT_LE(r.origin.y + r.size.height, visible.origin.y + visible.size.height + e);
    }

    std::shared_ptr<MonoMeasurer> measurer_ = std::make_shared<MonoMeasurer>();
    std::shared_ptr<Scene> scene_ = std::make_shared<Scene>(Size{300, 400});
    View view_{Size{300, 400}};
};

TEST_F(LabelFit, ALabelThatFitsIsDrawnAtItsOwnSizeWhereItsAlignmentPutsIt) {
    // 10 characters of 10 points: 100 points wide, 24 high, baseline 18 below the top.
    auto l = label("ABCDEFGHIJ", {150, 200}, HAlign::Center);
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    EXPECT_EQ(v.frame, (Rect{{100, 200 - 6}, {100, 24}}));
    EXPECT_EQ(v.scale, 1);
    // Right up to the edge still fits.
    auto edge = label("ABCDEFGHIJ", {200, 200}, HAlign::Left);
    EXPECT_EQ(labelInView(view_, *edge).frame, (Rect{{200, 194}, {100, 24}}));
    EXPECT_EQ(labelInView(view_, *edge).scale, 1);
}

struct Overflow {
    const char* name;
    HAlign align;
    Point at;
};
void PrintTo(const Overflow& c, std::ostream* os) { *os << c.name; }

class LabelOverflow : public LabelFit, public ::testing::WithParamInterface<Overflow> {};

TEST_P(LabelOverflow, IsDrawnSmallerAboutItsAnchorToEndAtTheEdge) {
    const Overflow& c = GetParam();
    auto l = label("GIOCATORE 2", c.at, c.align);  // 110 points wide at its own size
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    expectInside(v.frame, {{0, 0}, {300, 400}});
    EXPECT_LT(v.scale, 1);
    EXPECT_GT(v.scale, 0.5);
    const double left = v.frame.origin.x, right = left + v.frame.size.width;
    // It keeps its anchor, and reaches the edge within one pixel size's step.
    switch (c.align) {
    case HAlign::Left: EXPECT_NEAR(left, c.at.x, 1e-9); EXPECT_GT(right, 300 - 5.5); break;
    case HAlign::Right: EXPECT_NEAR(right, c.at.x, 1e-9); EXPECT_LT(left, 5.5); break;
    case HAlign::Center: EXPECT_NEAR((left + right) / 2, c.at.x, 1e-9); break;
    }
    // The baseline stays where it was, the text shrinks as a whole.
    EXPECT_NEAR(v.frame.origin.y, c.at.y - 0.3 * 20 * v.scale, 0.25);
    EXPECT_NEAR(v.frame.size.height / v.frame.size.width, 24.0 / 110, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Alignments, LabelOverflow,
                         ::testing::Values(Overflow{"leftPastTheRight", HAlign::Left, {220, 300}},
                                           Overflow{"centredPastTheRight", HAlign::Center, {260, 300}},
                                           Overflow{"centredPastTheLeft", HAlign::Center, {40, 300}},
                                           Overflow{"rightPastTheLeft", HAlign::Right, {70, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelFit, ALabelInARotatedScaledParentFitsAlongWhereItsTextRuns) {
    auto parent = Node::create();
    parent->setPosition(150, 300);
    parent->setZRotation(std::numbers::pi / 2);  // the text runs upwards
    parent->setScale(2);
    scene_->addChild(parent);
    auto l = LabelNode::create("System");
    l->setText("ABCDEFGHIJKLMNO");  // 150 points long at scale 2: past the top from y = 300
    l->setFontSize(10);
    l->setHorizontalAlignment(HAlign::Left);
    parent->addChild(l);
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    expectInside(v.frame, {{0, 0}, {300, 400}});
    EXPECT_NEAR(v.frame.origin.y, 300, 1e-9);
    EXPECT_GT(v.frame.size.height, 95);
    EXPECT_LT(v.scale, 0.7);
}

TEST_F(LabelFit, TheVisibleAreaIsWhatAspectFillShows) {
    // A square scene in an upright view: its sides are cut off, 50 points each.
    auto square = std::make_shared<Scene>(Size{400, 400});
    view_.presentScene(square);
    EXPECT_EQ(visibleSceneRect(view_), (Rect{{50, 0}, {300, 400}}));
    auto l = LabelNode::create("System");
    l->setText("ABCDEFGHIJ");
    l->setFontSize(20);
    l->setHorizontalAlignment(HAlign::Left);
    l->setPosition(300, 200);  // 100 points wide: would end at 400, where 350 is the edge
    square->addChild(l);
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    EXPECT_LE(v.frame.origin.x + v.frame.size.width, 350 + 1e-9);
    EXPECT_GT(v.frame.origin.x + v.frame.size.width, 345);
}

TEST_F(LabelFit, ALabelWhoseAnchorIsOutsideIsLeftAlone) {
    // Parked beyond the right edge (as the game parks nodes off screen): shrinking cannot
    // bring it in.
    auto l = label("ABCDEFGHIJ", {350, 200}, HAlign::Left);
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    EXPECT_EQ(v.scale, 1);
    EXPECT_EQ(v.frame.size.width, 100);
}

TEST_F(LabelFit, NothingIsKnownWithoutAMeasurerOrForALabelThatDrawsNothing) {
    auto l = label("ABC", {10, 10}, HAlign::Left);
    auto empty = label("", {10, 10}, HAlign::Left);
    auto sizeless = label("ABC", {10, 10}, HAlign::Left, 0);
    EXPECT_FALSE(labelInView(view_, *empty).drawn);
    EXPECT_FALSE(labelInView(view_, *sizeless).drawn);
    auto elsewhere = LabelNode::create("System");  // in no scene
    elsewhere->setText("ABC");
    EXPECT_FALSE(labelInView(view_, *elsewhere).drawn);
    setTextMeasurer(nullptr);
    EXPECT_FALSE(labelInView(view_, *l).drawn);
}

// A label that keeps its text in a box (a text field) is never drawn smaller: a text longer
// than the box ends at the box's right edge and shows only inside it.
struct Boxed {
    const char* name;
    const char* text;
    HAlign align;
    Point at;
    Rect box;  // in the label's coordinates
    Rect shown;
    bool clipped;
};
void PrintTo(const Boxed& c, std::ostream* os) { *os << c.name; }

class BoxedLabel : public LabelFit, public ::testing::WithParamInterface<Boxed> {};

TEST_P(BoxedLabel, ShowsTheEndOfItsTextInsideItsBoxAtItsOwnSize) {
    const Boxed& c = GetParam();
    auto l = label(c.text, c.at, c.align);
    l->setTextBox(c.box);
    const LabelInView v = labelInView(view_, *l);
    ASSERT_TRUE(v.drawn);
    EXPECT_EQ(v.frame, c.shown);
    EXPECT_EQ(v.scale, 1);
    EXPECT_EQ(v.clipped, c.clipped);
}

// Texts 10 points a character, 24 high from 6 below the baseline; boxes 100 wide, 30 high.
constexpr Rect kAround{{-50, -10}, {100, 30}}, kRightOf{{0, -10}, {100, 30}};
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxedLabel,
    ::testing::Values(Boxed{"shortCentred", "ABCD", HAlign::Center, {150, 200}, kAround, {{130, 194}, {40, 24}}, false},
                      Boxed{"longCentred", "ABCDEFGHIJKLMNOPQRST", HAlign::Center, {150, 200}, kAround,
                            {{100, 194}, {100, 24}}, true},
                      // Unboxed, this one would be drawn smaller to end at the view's edge.
                      Boxed{"longLeftNearTheEdge", "ABCDEFGHIJKLMNOPQRST", HAlign::Left, {195, 200}, kRightOf,
                            {{195, 194}, {100, 24}}, true},
                      Boxed{"shortRightOfABoxOnItsRight", "ABCD", HAlign::Right, {150, 200}, kRightOf,
                            {{150, 194}, {40, 24}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of a line too long for its box shows on the side the line reads to: the right, or
// the left for a line read right to left.
TEST_F(LabelFit, ABoxedLineShowsItsEndOnTheSideItReadsTo) {
    auto l = label("ABCDEFGHIJKLMNOPQRST", {150, 200}, HAlign::Center);  // 200 points wide
    l->setTextBox(kAround);
    for (const bool rightToLeft : {false, true}) {
        measurer_->rightToLeft = rightToLeft;
        const LabelFrame f = fitLabel(*l, 1, {{150, 200}}, {{0, 0}, {300, 400}},
                                      [&](int px) { return measurer_->measure("System", l->text(), px); });
        EXPECT_TRUE(f.clipped);
        EXPECT_EQ(f.x0, rightToLeft ? -50 : -150) << rightToLeft;
        EXPECT_EQ(f.x1, rightToLeft ? 150 : 50) << rightToLeft;
    }
}

TEST_F(LabelFit, ABoxOfNoAreaOrNotANumberIsNoBox) {
    auto l = label("ABCDEFGHIJKLMNOPQRST", {150, 200}, HAlign::Center);
    for (const Rect& box : {Rect{}, Rect{{0, 0}, {-5, 10}}, Rect{{NAN, 0}, {10, 10}}, Rect{{0, 0}, {INFINITY, 10}}}) {
        l->setTextBox(box);
        EXPECT_FALSE(l->hasTextBox());
        EXPECT_EQ(labelInView(view_, *l).frame, (Rect{{50, 194}, {200, 24}}));
    }
}

}  // namespace
