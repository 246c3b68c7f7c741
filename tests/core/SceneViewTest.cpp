/*
 * Drives View one frame at a time and checks the frame loop: the order of phases in one frame, the
 * clock, timers, scene transitions, replacing a scene from inside its own update, what a scene
 * takes with it when it goes, alerts, and aspect-fill mapping. LoggingScene and FakeWorld append
 * to the fixture's shared log vector, so each test can compare the whole sequence of events at
 * once. EventLog is a process-wide singleton, and the fixture clears it before every test.
 */
#include "platform/core/Action.h"
#include "platform/core/Events.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One sixtieth of a second per frame; the clock test expects 45 of these to read exactly 0.75.
constexpr double kFrame = 1.0 / 60;

// A scene that writes what happens to it into a shared log.
class LoggingScene : public Scene {
public:
    // The scene keeps a reference to the log, so the log must outlive it; in the fixture, log is
    // declared before view and is therefore destroyed after the scenes the view still holds.
    LoggingScene(std::string tag, std::vector<std::string>& log) : Scene({320, 480}), tag_(std::move(tag)), log_(log) {}
    // The tag doubles as the class name, which lets a test tell which scene the view currently
    // shows.
    std::string className() const override { return tag_; }
    // The hook runs after the log entry, so a scene that replaces itself from onUpdate still logs
    // its own update first.
    void update(double) override {
        ++updates;
        log_.push_back(tag_ + ":update");
        if (onUpdate) onUpdate();
    }
    // Only the first touch is logged, as integer scene coordinates; at(0) throws on an empty touch
    // list rather than logging nothing.
    void touchesBegan(const std::vector<Touch>& t) override { log_.push_back(tag_ + ":began " + str(t)); }
    void touchesMoved(const std::vector<Touch>& t) override { log_.push_back(tag_ + ":moved " + str(t)); }
    void touchesEnded(const std::vector<Touch>& t) override { log_.push_back(tag_ + ":ended " + str(t)); }
    // Only nodeA is named; FakeWorld puts the same node on both sides, so either side would give
    // the same line.
    void didBeginContact(const Contact& c) override { log_.push_back(tag_ + ":contact " + c.nodeA->name()); }
    int updates = 0;
    std::function<void()> onUpdate;

private:
    // static_cast truncates toward zero, so a location such as 10.7 logs as 10.
    static std::string str(const std::vector<Touch>& t) {
        return std::to_string(static_cast<int>(t.at(0).location.x)) + "," + std::to_string(static_cast<int>(t.at(0).location.y));
    }
    std::string tag_;
    std::vector<std::string>& log_;
};

// Stands in for physics: every step logs "physics", and every takeContacts returns one contact
// whose two sides are the same node.
struct FakeWorld : PhysicsWorldBase {
    explicit FakeWorld(std::vector<std::string>& log, NodePtr touched) : log(log), touched(std::move(touched)) {}
    void step(double) override { log.push_back("physics"); }
    std::vector<Contact> takeContacts() override { return {{touched, touched}}; }
    std::vector<std::string>& log;
    NodePtr touched;
};

class Frames : public ::testing::Test {
protected:
    // EventLog outlives each test, so it is cleared here; otherwise takeAll would also return
    // entries left by earlier tests.
    void SetUp() override { EventLog::instance().clear(); }
    std::shared_ptr<LoggingScene> make(const std::string& tag) { return std::make_shared<LoggingScene>(tag, log); }
    // Advances the view n frames of exactly kFrame each.
    void frames(int n) {
        for (int i = 0; i < n; ++i) view.frame(kFrame);
    }
    std::vector<std::string> log;
    View view{{320, 480}};
};

// A touch queued before the frame is delivered first; then come the update, node actions, the
// physics step, contact callbacks and due timers, and drawing is last. A zero-delay timer fires in
// the very first frame, and EventLog records it as "timer:" plus its name.
TEST_F(Frames, RunInputUpdateActionsPhysicsContactsTimersThenDraw) {
    auto s = make("A");
    auto token = Node::create();
    token->setName("token");
    s->addChild(token);
    s->setPhysicsWorld(std::make_unique<FakeWorld>(log, token));
    token->runAction(Action::run([&] { log.push_back("action"); }));
    s->schedule(0, "T", [&] { log.push_back("timer"); });
    view.setDrawHook([&](View&) { log.push_back("draw"); });
    view.presentScene(s);
    view.touchDown({10, 20});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:began 10,20", "A:update", "action", "physics", "A:contact token", "timer",
                                             "draw"}));
    EXPECT_EQ(EventLog::instance().takeAll(), std::vector<std::string>{"timer:T"});
}

// 45 frames give 0.75; a late 0.1 frame advances the clock by its whole delta, and 3 more frames
// add 0.05, giving 0.9. Every frame call counts, so the count is 45 + 1 + 3 = 49.
TEST_F(Frames, ClockAdvancesExactlyBySixtiethsAndLateFrames) {
    view.presentScene(make("A"));
    frames(45);
    EXPECT_EQ(view.now(), 0.75);
    view.frame(0.1);
    frames(3);
    EXPECT_EQ(view.now(), 0.9);
    EXPECT_EQ(view.frameCount(), 49u);
}

// At 60 frames per second, 0.1 s is frame 6, 0.25 s is frame 15 and 0.5 s is frame 30. Timers due
// together fire in the order they were scheduled, so "late" fires before "unknown". The cancelled
// timer never fires. Cancelling an unknown id has no effect. EventLog lists the timers that did
// fire, including the two that push nothing into fired.
TEST_F(Frames, TimersFireInDueOrderThenScheduleOrderAndCanBeCancelled) {
    auto s = make("A");
    view.presentScene(s);
    std::vector<std::string> fired;
    s->schedule(0.5, "late", [&] { fired.push_back("late"); });
    s->schedule(0.25, "first", [&] { fired.push_back("first"); });
    TimerId gone = s->schedule(0.25, "cancelled by second", [&] { fired.push_back("x"); });
    s->schedule(0.25, "second", [&] { fired.push_back("second"); });
    // A timer cancelling a later one of the same frame wins.
    s->schedule(0.1, "canceller", [&] { s->cancelTimer(gone); });
    s->schedule(0.5, "unknown", [&] { s->cancelTimer(12345); });
    frames(14);
    EXPECT_EQ(fired, (std::vector<std::string>{}));
    frames(1);  // 0.25 s
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
    frames(15);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_EQ(s->pendingTimers(), 0u);
    EXPECT_EQ(EventLog::instance().takeAll(),
              (std::vector<std::string>{"timer:canceller", "timer:first", "timer:second", "timer:late", "timer:unknown"}));
}

// A timer scheduled while timers are firing is not picked up in that same pass, even with zero
// delay; it fires on the next frame.
TEST_F(Frames, ATimerScheduledFromATimerWaitsForTheNextFrame) {
    auto s = make("A");
    view.presentScene(s);
    int fired = 0;
    s->schedule(0, "outer", [&] { s->schedule(0, "inner", [&] { ++fired; }); });
    frames(1);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
}

// A 2.0 s doors transition lasts 120 frames. Halfway through, the view already reports B as its
// scene, but the view keeps A alive to draw it, while both scenes are frozen: no updates, no
// actions, and the queued touch is discarded. At frame 120, B gets its first update with its scene
// clock still at 0. After 30 more frames (0.5 s), the 0.5 s timer fires, and the 60-point, 1 s
// move has covered 30 points.
TEST_F(Frames, DoorsTransitionFreezesBothScenesThenStartsTheNewOne) {
    auto a = make("A"), b = make("B");
    view.presentScene(a);
    frames(2);
    int timerFired = 0;
    auto moving = Node::create();
    b->addChild(moving);
    moving->runAction(Action::moveBy(60, 0, 1.0));
    b->schedule(0.5, "FinChute", [&] { ++timerFired; });
    std::weak_ptr<Scene> oldScene = a;
    view.presentScene(b, Transition::doorsOpen(2.0));
    a.reset();
    log.clear();
    view.touchDown({1, 1});  // dropped: nobody takes touches during a transition
    frames(60);
    EXPECT_EQ(view.scene(), b.get());
    EXPECT_TRUE(view.inTransition());
    EXPECT_NEAR(view.transitionProgress(), 0.5, 1e-9);
    EXPECT_FALSE(oldScene.expired());  // still drawn
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(moving->position().x, 0);
    frames(60);  // the transition ends in this frame: the new scene starts here
    EXPECT_FALSE(view.inTransition());
    EXPECT_TRUE(oldScene.expired());
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(b->sceneTime(), 0);
    frames(30);
    EXPECT_EQ(timerFired, 1);
    EXPECT_NEAR(moving->position().x, 30, 1e-9);
}

// A presents B from inside its update. The phases after the update (A's action and its zero-delay
// timer) are skipped for that frame, and A is released by the end of it. B is not updated in the
// frame in which it was presented; its first update comes in the next frame.
TEST_F(Frames, PresentingFromInsideAnUpdateIsSafeAndStopsTheOldScene) {
    auto a = make("A");
    view.presentScene(a);
    int timerFired = 0;
    a->schedule(0, "never", [&] { ++timerFired; });
    auto node = Node::create();
    a->addChild(node);
    node->runAction(Action::run([&] { ++timerFired; }));
    a->onUpdate = [&] { view.presentScene(make("B")); };
    std::weak_ptr<Scene> weak = a;
    a.reset();
    frames(1);  // A replaces itself: its actions and timers of this frame do not run
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(timerFired, 0);
    EXPECT_EQ(view.scene()->className(), "B");
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:update", "B:update"}));
}

// The observer and the timer are registered on A before A is shown. Once B replaces A, a post no
// longer reaches A, the 0.1 s timer never fires, and A's observer entry is gone from the
// notification center.
TEST_F(Frames, ObserversAndTimersDieWithTheirScene) {
    auto a = make("A");
    int heard = 0;
    a->observe("ReceptionColonne", [&] { ++heard; });
    a->schedule(0.1, "late", [&] { ++heard; });
    view.presentScene(a);
    NotificationCenter::defaultCenter().post("ReceptionColonne");
    EXPECT_EQ(heard, 1);
    view.presentScene(make("B"));  // A is replaced (and released at the end of the next frame)
    NotificationCenter::defaultCenter().post("ReceptionColonne");
    frames(10);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("ReceptionColonne"), 0u);
}

// Button rectangles come from layoutAlert on the view size, and the test aims at the centre of the
// second one. A touch outside every button does nothing. While the alert is up, the scene keeps
// updating but receives no touches. Pressing a button gives no answer while the finger is still
// down; after the touch ends and a frame passes, the callback gets the button index and the alert
// closes.
TEST_F(Frames, AlertsTakeTouchesWhileTheGameRunsAndAnswerByIndex) {
    auto a = make("A");
    view.presentScene(a);
    int answer = -1;
    view.presentAlert({"Quit?", "Leave the game?", {"No", "Yes"}, [&](int i) { answer = i; }});
    AlertLayout layout = layoutAlert(*view.alert(), view.size());
    ASSERT_EQ(layout.buttons.size(), 2u);
    Rect yes = layout.buttons[1];
    Point inYes{yes.origin.x + yes.size.width / 2, yes.origin.y + yes.size.height / 2};
    view.touchDown({5, 5});  // outside: nothing
    view.touchUp({5, 5});
    view.touchDown(inYes);
    frames(3);
    EXPECT_EQ(a->updates, 3);  // the game keeps running under the alert
    EXPECT_EQ(answer, -1);
    view.touchUp(inYes);
    frames(1);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(view.alert(), nullptr);
    for (const auto& line : log) EXPECT_EQ(line.find("A:began"), std::string::npos) << line;

    // Alerts queue up. Answering with an index past the buttons returns false and keeps the alert;
    // a valid answer calls the first alert's callback and shows the next alert.
    view.presentAlert({"One", "", {"OK"}, [&](int i) { answer = 10 + i; }});
    view.presentAlert({"Two", "", {"OK"}, [&](int i) { answer = 20 + i; }});
    EXPECT_FALSE(view.answerAlert(1));  // no such button
    EXPECT_TRUE(view.answerAlert(0));
    EXPECT_EQ(answer, 10);
    EXPECT_EQ(view.alert()->title, "Two");
}

// Replacing the scene, even with a transition, dismisses the alert without calling its callback,
// after which answerAlert has nothing left to answer.
TEST_F(Frames, AnAlertClosesWithoutAnswerWhenItsSceneIsReplaced) {
    view.presentScene(make("A"));
    bool answered = false;
    view.presentAlert({"Quit?", "", {"No", "Yes"}, [&](int) { answered = true; }});
    view.presentScene(make("B"), Transition::doorsClose(2.0));
    EXPECT_EQ(view.alert(), nullptr);
    EXPECT_FALSE(view.answerAlert(0));
    EXPECT_FALSE(answered);
}

// Scene 375x667 in window 750x1000: the scale is the larger ratio, max(2, about 1.5) = 2, so the
// scene fills 750x1334 and its 334 extra rows are split top and bottom, giving offsetY = -167.
// Window (375, 500) maps to x = 375 / 2 = 187.5. The y axis is flipped: y = 667 - (500 + 167) / 2
// = 333.5, and window y = -167 maps to the scene's top edge, 667.
TEST(AspectFillTest, FillsTheWindowAndMapsWindowPointsToScenePoints) {
    AspectFill f = aspectFill({375, 667}, {750, 1000});
    EXPECT_DOUBLE_EQ(f.scale, 2);
    EXPECT_DOUBLE_EQ(f.offsetX, 0);
    EXPECT_DOUBLE_EQ(f.offsetY, (1000 - 1334) / 2.0);  // cropped top and bottom
    View v({375, 667});
    Point p = v.windowToScene({375, 500}, {750, 1000});
    EXPECT_DOUBLE_EQ(p.x, 187.5);
    EXPECT_DOUBLE_EQ(p.y, 333.5);
    Point topLeft = v.windowToScene({0, -167}, {750, 1000});
    EXPECT_NEAR(topLeft.y, 667, 1e-9);
}

}  // namespace
