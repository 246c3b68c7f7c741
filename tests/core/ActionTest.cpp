/*
 * Tests Actions by presenting a 200 by 200 scene in a View and stepping it one sixtieth of a
 * second at a time, so the timings here are counted in frames. The cases fix when an action starts
 * counting, how a sequence passes leftover time to its next step, and the order actions apply
 * within a frame. They also cover what happens when blocks remove nodes or actions, or start new
 * ones, during a pass.
 */
#include "platform/core/Action.h"
#include "platform/core/Events.h"
#include "platform/core/Scene.h"
#include "platform/core/View.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One frame is 1/60 s, so 30 frames make 0.5 s and 60 frames make 1 s.
constexpr double kFrame = 1.0 / 60;

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        // EventLog is one shared instance, so it is emptied before each test.
        EventLog::instance().clear();
        view.presentScene(scene);
    }
    NodePtr add(const std::string& name) {
        auto n = Node::create();
        n->setName(name);
        scene->addChild(n);
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) view.frame(kFrame);
    }

    View view{{200, 200}};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size{200, 200});
    std::vector<std::string> log;
};

TEST_F(Actions, ZeroSecondActionsFinishInTheirFirstStep) {
    auto n = add("n");
    n->runAction(Action::sequence({Action::fadeOut(0), Action::moveBy(10, 0, 0), Action::scaleTo(2, 0),
                                   Action::rotateBy(1, 0), Action::wait(0), Action::run([&] { log.push_back("done"); })}));
    frames(1);
    EXPECT_EQ(n->alpha(), 0);
    EXPECT_EQ(n->position().x, 10);
    EXPECT_EQ(n->xScale(), 2);
    EXPECT_EQ(n->zRotation(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    EXPECT_FALSE(n->hasActions());
}

// After 30 frames the 1 s move is half done (x is 60 of 120) and the 0.5 s fade is complete, but
// the group runs until its longest member ends; after 60 frames the end values are exact.
TEST_F(Actions, IntervalActionsEndExactlyOnTime) {
    auto n = add("n");
    n->setAlpha(0);
    n->runAction(Action::group({Action::moveBy(120, -60, 1.0), Action::fadeIn(0.5)}));  // before the first frame
    frames(30);
    EXPECT_NEAR(n->position().x, 60, 1e-9);
    EXPECT_DOUBLE_EQ(n->alpha(), 1);
    EXPECT_TRUE(n->hasActions());
    frames(30);
    EXPECT_DOUBLE_EQ(n->position().x, 120);
    EXPECT_DOUBLE_EQ(n->position().y, -60);
    EXPECT_FALSE(n->hasActions());
}

TEST_F(Actions, ASequenceHandsTheRestOfAFrameToItsNextAction) {
    auto n = add("n");
    // 0.75 s of waiting is 45 frames; the block runs in the 45th, not later.
    n->runAction(Action::sequence({Action::wait(0.75), Action::run([&] { log.push_back("t=" + std::to_string(view.frameCount())); })}));
    frames(50);
    EXPECT_EQ(log, std::vector<std::string>{"t=45"});
}

// The 0.1 s timer fires in frame 6, and the wait started there ends 30 frames (0.5 s) later, in
// frame 36.
TEST_F(Actions, ActionsRunDuringAFrameCountFromThatFrame) {
    auto n = add("n");
    std::uint64_t startedAt = 0, ranAt = 0;
    scene->schedule(0.1, "start", [&] {
        startedAt = view.frameCount();
        n->runAction(Action::sequence({Action::wait(0.5), Action::run([&] { ranAt = view.frameCount(); })}));
    });
    frames(60);
    EXPECT_EQ(startedAt, 6u);
    EXPECT_EQ(ranAt, 36u);  // 30 frames later, like a timer of 0.5 s
}

// Blocks run in the order their actions were started, across nodes; both moves take zero seconds,
// so the later moveTo sets x.
TEST_F(Actions, SequencesStartedInOneFrameApplyInStartOrder) {
    auto a = add("a"), b = add("b");
    a->runAction(Action::sequence({Action::moveTo(10, 0, 0), Action::run([&] { log.push_back("a1"); })}));
    b->runAction(Action::run([&] { log.push_back("b"); }));
    a->runAction(Action::sequence({Action::moveTo(20, 0, 0), Action::run([&] { log.push_back("a2"); })}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b", "a2"}));
    EXPECT_EQ(a->position().x, 20);  // the later one wins
}

// Both nodes share one action value, but each run keeps its own clock: a reaches alpha 0 while b,
// 30 frames in, is at 0.5.
TEST_F(Actions, OneTemplateRunsIndependentlyOnManyNodes) {
    auto fade = Action::fadeOut(1.0);
    auto a = add("a"), b = add("b");
    a->runAction(fade);
    frames(30);
    b->runAction(fade);
    frames(30);
    EXPECT_DOUBLE_EQ(a->alpha(), 0);
    EXPECT_NEAR(b->alpha(), 0.5, 1e-9);
}

// killer runs first and removes victim before victim's block runs, so that block never runs; self
// removes itself after wait(0), leaving only killer.
TEST_F(Actions, RemovingNodesDuringThePassIsSafe) {
    auto killer = add("killer"), victim = add("victim"), self = add("self");
    killer->runAction(Action::run([&] { scene->childNamed("victim")->removeFromParent(); }));
    victim->runAction(Action::run([&] { log.push_back("victim ran"); }));
    self->runAction(Action::sequence({Action::wait(0), Action::removeFromParent()}));
    victim.reset();  // from now on only the scene holds them: removal drops the last reference
    self.reset();
    frames(2);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(scene->children().size(), 1u);
    EXPECT_EQ(scene->children()[0], killer);
}

// The block empties the node's actions, so the rest of the sequence and the keyed move never
// apply; the second keyed move had replaced the 7 before it.
TEST_F(Actions, RemovingActionsFromInsideABlockStopsTheRest) {
    auto n = add("n");
    n->runAction(Action::sequence({Action::run([&] { n->removeAllActions(); }), Action::moveBy(5, 0, 0)}));
    n->runAction(Action::moveBy(7, 0, 0), "keyed");
    n->runAction(Action::moveBy(100, 0, 0), "keyed");  // replaces the first keyed one
    frames(1);
    EXPECT_EQ(n->position().x, 0);
    EXPECT_FALSE(n->hasActions());
}

TEST_F(Actions, BlocksThatStartActionsGetThemRunInTheSamePass) {
    auto n = add("n");
    n->runAction(Action::run([&] { n->runAction(Action::fadeOut(0)); }));
    frames(1);
    EXPECT_EQ(n->alpha(), 0);
}

// An action on a node outside the scene waits, then runs in the first frame after the node is
// added.
TEST_F(Actions, NodesOutsideTheSceneDoNotRunActions) {
    auto loose = Node::create();
    loose->runAction(Action::run([&] { log.push_back("loose"); }));
    frames(3);
    EXPECT_TRUE(log.empty());
    scene->addChild(loose);
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"loose"});
}

// A sound logs "sound:" plus the file name without folder or extension. A sound that asks to wait
// does not hold the sequence when there is no player.
TEST_F(Actions, PlaySoundLogsTheBaseNameAndDoesNotWaitWithoutAPlayer) {
    auto n = add("n");
    n->runAction(Action::sequence({Action::playSound("Chute.mp3", false), Action::playSound("sounds/Beep13.wav", true),
                                   Action::run([&] { log.push_back("after"); })}));
    frames(1);
    EXPECT_EQ(EventLog::instance().takeAll(), (std::vector<std::string>{"sound:Chute", "sound:Beep13"}));
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}

// A sequence lasts the sum of its steps and a group lasts as long as its longest member: 1 +
// max(0.5, 2) = 3.
TEST_F(Actions, DurationsOfComposites) {
    auto seq = Action::sequence({Action::wait(1), Action::group({Action::fadeIn(0.5), Action::moveBy(1, 1, 2)})});
    EXPECT_DOUBLE_EQ(seq->duration(), 3);
}

}  // namespace

namespace {

// runActions steps a root held on the stack, and its child, without any View, so both blocks run.
TEST(ActionPass, WorksOnARootNotHeldByASharedPtr) {
    Scene scene({10, 10});  // e.g. a scene on the stack in a tool
    int ran = 0;
    scene.runAction(Action::run([&] { ++ran; }));
    auto child = Node::create();
    scene.addChild(child);
    child->runAction(Action::run([&] { ++ran; }));
    scene.runActions(1.0 / 60);
    EXPECT_EQ(ran, 2);
}

}  // namespace
