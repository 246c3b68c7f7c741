// The visible-change count that lets the window skip frames where nothing changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Redraw.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/core/View.h"

using namespace platform;

namespace {

// A scene holding a sprite, a label and a shape; loose stays outside the tree so tree changes can
// be made with it.
struct Parts {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size{100, 100});
    SpriteNodePtr sprite = SpriteNode::createEmpty({10, 10}, Color::red());
    LabelNodePtr label = LabelNode::create("System");
    ShapeNodePtr shape = ShapeNode::create();
    NodePtr loose = Node::create();
    Parts() {
        scene->addChild(sprite);
        scene->addChild(label);
        scene->addChild(shape);
    }
};

// One named change for the parameterized test; PrintTo shows the name in test output.
struct Setter {
    std::string name;
    std::function<void(Parts&)> set;
};
void PrintTo(const Setter& s, std::ostream* os) { *os << s.name; }

// Each setter changes something the player sees; the same call again changes nothing.
const std::vector<Setter>& setters() {
    // A function-local static builds the table once, on first use, which is when ValuesIn reads
    // it.
    static const std::vector<Setter> table = {
        {"position", [](Parts& p) { p.sprite->setPosition(3, 4); }},
        {"z", [](Parts& p) { p.sprite->setZPosition(2); }},
        {"scale", [](Parts& p) { p.sprite->setScale(0.5); }},
        {"rotation", [](Parts& p) { p.sprite->setZRotation(1); }},
        {"alpha", [](Parts& p) { p.sprite->setAlpha(0.5); }},
        {"hidden", [](Parts& p) { p.sprite->setHidden(true); }},
        {"spriteColor", [](Parts& p) { p.sprite->setColor(Color::blue()); }},
        {"spriteSize", [](Parts& p) { p.sprite->setSize({4, 4}); }},
        {"labelText", [](Parts& p) { p.label->setText("12.5"); }},
        {"labelColor", [](Parts& p) { p.label->setFontColor(Color::green()); }},
        {"shapeFill", [](Parts& p) { p.shape->setFillColor(Color::yellow()); }},
        {"shapeLine", [](Parts& p) { p.shape->setLineWidth(3); }},
        {"background", [](Parts& p) { p.scene->setBackgroundColor(Color::white()); }},
    };
    return table;
}

class RedrawSetters : public ::testing::TestWithParam<Setter> {};

// visibleChangeCount is one global count, so the test compares it before and after each call,
// never against a fixed number.
TEST_P(RedrawSetters, AChangeCountsAndTheSameValueAgainDoesNot) {
    Parts parts;
    const std::uint64_t before = visibleChangeCount();
    GetParam().set(parts);
    const std::uint64_t after = visibleChangeCount();
    EXPECT_GT(after, before);
    GetParam().set(parts);
    EXPECT_EQ(visibleChangeCount(), after) << "an unchanged value draws nothing new";
}

INSTANTIATE_TEST_SUITE_P(Redraw, RedrawSetters, ::testing::ValuesIn(setters()),
                         [](const auto& info) { return info.param.name; });

TEST(Redraw, TheTreeTheSceneAndAlertsCount) {
    Parts parts;
    // Reports whether fn moved the count at all, whatever the amount.
    auto counted = [](const std::function<void()>& fn) {
        const std::uint64_t before = visibleChangeCount();
        fn();
        return visibleChangeCount() != before;
    };
    EXPECT_TRUE(counted([&] { parts.scene->addChild(parts.loose); }));
    EXPECT_TRUE(counted([&] { parts.loose->removeFromParent(); }));
    EXPECT_FALSE(counted([&] { parts.loose->removeFromParent(); })) << "not in a tree";
    EXPECT_TRUE(counted([&] { parts.scene->removeAllChildren(); }));

    View view({100, 100});
    EXPECT_TRUE(counted([&] { view.presentScene(parts.scene); }));
    EXPECT_FALSE(counted([&] { view.frame(1.0 / 60); })) << "an idle frame changes nothing";
    EXPECT_TRUE(counted([&] { view.presentAlert({"Quit", "", {"No", "Yes"}, nullptr}); }));
    EXPECT_TRUE(counted([&] { view.answerAlert(0); }));
    view.presentScene(std::make_shared<Scene>(Size{100, 100}), Transition::doorsOpen(1));
    EXPECT_TRUE(counted([&] { view.frame(1.0 / 60); })) << "the doors move every frame";
}

TEST(Redraw, ActionsCountOnlyWhileTheyMoveSomething) {
    auto scene = std::make_shared<Scene>(Size{100, 100});
    auto node = SpriteNode::createEmpty({10, 10}, Color::red());
    scene->addChild(node);
    View view({100, 100});
    view.presentScene(scene);
    // The first frame starts the move; only the next frame shows the position changing in an
    // already running move.
    node->runAction(Action::moveBy(10, 0, 1.0));
    view.frame(1.0 / 60);
    std::uint64_t before = visibleChangeCount();
    view.frame(1.0 / 60);
    EXPECT_GT(visibleChangeCount(), before) << "a move changes the position every frame";

    // The wait runs alongside the move; after 70 frames of 1/60 s, about 1.17 s, the 1 s move is
    // over while the 5 s wait continues.
    node->runAction(Action::wait(5));
    for (int i = 0; i < 70; ++i) view.frame(1.0 / 60);  // the move ends
    before = visibleChangeCount();
    view.frame(1.0 / 60);
    EXPECT_EQ(visibleChangeCount(), before) << "a wait changes nothing on screen";
}

}  // namespace
