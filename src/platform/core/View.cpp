/*
 * Runs the single view: the presented scene, an optional transition from an outgoing scene, queued
 * alerts, a modal panel, queued input and a game clock kept in whole ticks. Input is queued by the
 * touch and text calls and delivered inside frame. Frame runs the clock, the transition, the
 * input, the event hook, the scene's steps, the run-loop timers and the draw hook, in that order.
 * Replaced scenes wait in retired_ until the frame ends. Each alert records the scene that opened
 * it and is dropped when that scene leaves.
 */
#include "platform/core/View.h"

#include "platform/core/Action.h"
#include "platform/core/Events.h"
#include "platform/core/Redraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform {

// The larger ratio lets the scene cover the whole window, cropped and centred on the other axis.
// For example, scene 100x50 in window 300x300 gives scale 6, offsetX -150 and offsetY 0. Any size
// that is not positive leaves scale 1 with no offset.
AspectFill aspectFill(Size scene, Size window) {
    AspectFill f;
    if (scene.width <= 0 || scene.height <= 0 || window.width <= 0 || window.height <= 0) return f;
    f.scale = std::max(window.width / scene.width, window.height / scene.height);
    f.offsetX = (window.width - scene.width * f.scale) / 2;
    f.offsetY = (window.height - scene.height * f.scale) / 2;
    return f;
}

View::View(Size size) : size_(size) {}

// Clears the scene's back pointer so it is not left pointing at this destroyed view.
View::~View() {
    if (scene_) scene_->view_ = nullptr;
}

namespace {
// Rounds to whole ticks; NaN, infinity, zero and negatives become 0. For example, 1/60 s gives
// exactly 60000 ticks.
std::int64_t toTicks(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<std::int64_t>(std::llround(seconds * View::kTicksPerSecond));
}
}  // namespace

// Ticks elapsed over the duration in ticks, capped at 1; a duration that rounds to 0 ticks counts
// as done.
double View::transitionProgress() const {
    if (transition_.kind == Transition::Kind::None) return 1;
    std::int64_t total = toTicks(transition_.duration);
    return total <= 0 ? 1 : std::min(1.0, static_cast<double>(transitionTicks_) / total);
}

void View::presentScene(std::shared_ptr<Scene> scene, Transition t) {
    // A null scene, or the one already shown, is ignored.
    if (!scene || scene == scene_) return;
    markVisibleChange();
    std::shared_ptr<Scene> old = scene_;
    // The old scene is told it leaves, then retired and unlinked. Alerts it owned are dropped, and
    // a held button press is forgotten because it may have been on one of them.
    if (old) {
        old->willMoveFromView(*this);
        old->retire();
        old->view_ = nullptr;
        const Scene* gone = old.get();
        std::size_t before = alerts_.size();
        std::erase_if(alerts_, [gone](const OpenAlert& a) { return a.owner == gone; });
        if (alerts_.size() != before) alertButtonDown_ = -1;
    }
    // A transition still running is cut short, and its outgoing scene is retired rather than shown
    // again.
    if (outgoing_) retired_.push_back(std::move(outgoing_));
    outgoing_.reset();
    scene_ = std::move(scene);
    scene_->view_ = this;
    // Only a real transition of at least one tick keeps the old scene as outgoing. Otherwise the
    // old scene is retired at once and the transition cleared, so inTransition is false.
    if (old && t.kind != Transition::Kind::None && toTicks(t.duration) > 0) {
        outgoing_ = std::move(old);
        transition_ = t;
        transitionTicks_ = 0;
    } else {
        if (old) retired_.push_back(std::move(old));
        transition_ = Transition::none();
    }
    // The panel's node moves to the new scene first, so it is already a child when didMoveToView
    // runs.
    attachPanel();
    scene_->didMoveToView(*this);
}

void View::attachPanel() {
    if (!panel_ || !scene_) return;
    NodePtr node = panel_->node();
    // Nothing to do when the panel has no node or the node already hangs under the scene.
    if (!node || node->parent() == scene_.get()) return;
    node->removeFromParent();
    scene_->addChild(node);
}

void View::presentPanel(std::shared_ptr<Panel> panel) {
    closePanel();
    panel_ = std::move(panel);
    attachPanel();
}

void View::closePanel(const Panel* panel) {
    // A null argument closes whatever panel is open; a panel other than the open one is left
    // alone.
    if (!panel_ || (panel && panel != panel_.get())) return;
    // The local handle keeps the panel alive until its node is removed, even though panel_ is
    // already empty.
    std::shared_ptr<Panel> gone = std::move(panel_);
    panel_.reset();
    if (NodePtr node = gone->node()) node->removeFromParent();
}

void View::typeText(TextInput input) { input_.push_back({TouchPhase::Text, {}, std::move(input)}); }

void View::endTransition() {
    markVisibleChange();
    if (outgoing_) retired_.push_back(std::move(outgoing_));
    outgoing_.reset();
    transition_ = Transition::none();
    transitionTicks_ = 0;
}

void View::presentAlert(Alert alert) {
    alerts_.push_back({std::move(alert), scene_.get()});
    markVisibleChange();
}

// Only the front alert can be answered. It is removed and the press cleared before onAnswer runs,
// so the callback finds the next alert at the front.
bool View::answerAlert(int index) {
    if (alerts_.empty()) return false;
    if (index < 0 || static_cast<std::size_t>(index) >= alerts_.front().alert.buttons.size()) return false;
    Alert answered = std::move(alerts_.front().alert);
    alerts_.pop_front();
    markVisibleChange();
    alertButtonDown_ = -1;
    if (answered.onAnswer) answered.onAnswer(index);
    return true;
}

void View::closeAlerts(const std::function<bool(const Alert&)>& which) {
    // The front is checked before erasing, because a held button press belongs only to the front
    // alert.
    const bool front = !alerts_.empty() && which(alerts_.front().alert);
    const auto closed = std::erase_if(alerts_, [&](const OpenAlert& a) { return which(a.alert); });
    if (closed == 0) return;
    if (front) alertButtonDown_ = -1;
    markVisibleChange();
}

void View::touchDown(Point p) { input_.push_back({TouchPhase::Down, p, {}}); }
void View::touchMove(Point p) { input_.push_back({TouchPhase::Move, p, {}}); }
void View::touchUp(Point p) { input_.push_back({TouchPhase::Up, p, {}}); }

// Undoes the aspect fill and flips y, using the view's size when no scene is shown. For example,
// scene 100x50 in window 300x300 (scale 6, offsetX -150) maps window point (300, 60) to x 75,
// yDown 10, scene (75, 40).
Point View::windowToScene(Point w, Size window) const {
    Size s = scene_ ? scene_->size() : size_;
    AspectFill f = aspectFill(s, window);
    double x = (w.x - f.offsetX) / f.scale;
    double yDown = (w.y - f.offsetY) / f.scale;
    return {x, s.height - yDown};
}

namespace {
// Returns the first laid-out button containing the point, or -1.
int alertButtonAt(const Alert& alert, Size viewSize, Point p) {
    AlertLayout layout = layoutAlert(alert, viewSize);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].contains(p)) return static_cast<int>(i);
    return -1;
}
}  // namespace

void View::deliverToAlert(const QueuedTouch& t) {
    // Moves and typing press no button: only a press and a release lay the alert out (it
    // measures its text) to find the button under the touch.
    if (t.phase != TouchPhase::Down && t.phase != TouchPhase::Up) return;
    Size viewSize = scene_ ? scene_->size() : size_;
    int button = alertButtonAt(alerts_.front().alert, viewSize, t.location);
    if (t.phase == TouchPhase::Down) {
        alertButtonDown_ = button;
        return;
    }
    // A button is answered only when the release lands on the same button as the press; any other
    // release just clears the press.
    if (button >= 0 && button == alertButtonDown_) answerAlert(button);
    alertButtonDown_ = -1;
}

void View::deliverToPanel(const QueuedTouch& t) {
    // The copy keeps the panel alive while its own handler closes or replaces it.
    std::shared_ptr<Panel> keep = panel_;
    switch (t.phase) {
    case TouchPhase::Down: keep->touchBegan(t.location); break;
    case TouchPhase::Move: break;
    case TouchPhase::Up: keep->touchEnded(t.location); break;
    case TouchPhase::Text: keep->textInput(t.text); break;
    }
}

// Follows deliverInput's order: an alert swallows input, then a panel takes it, then the scene
// outside a transition.
bool View::takesText() const {
    if (!alerts_.empty()) return false;
    if (panel_) return true;
    return scene_ && !inTransition() && scene_->takesText();
}

void View::deliverInput() {
    std::vector<QueuedTouch> queued;
    // Swapping the queue out first means input queued by a callback during delivery waits for the
    // next call.
    queued.swap(input_);
    for (const QueuedTouch& t : queued) {
        if (!alerts_.empty()) {
            deliverToAlert(t);
            continue;
        }
        if (panel_) {
            deliverToPanel(t);
            continue;
        }
        if (!scene_ || inTransition()) continue;  // no scene takes touches during a transition
        std::shared_ptr<Scene> keep = scene_;
        std::vector<Touch> touches{Touch{t.location}};
        switch (t.phase) {
        case TouchPhase::Down: keep->touchesBegan(touches); break;
        case TouchPhase::Move: keep->touchesMoved(touches); break;
        case TouchPhase::Up: keep->touchesEnded(touches); break;
        case TouchPhase::Text: keep->textInput(t.text); break;
        }
    }
}

void View::frame(double dt) {
    // A NaN, infinite or negative dt counts as a zero-length frame.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    std::int64_t ticks = toTicks(dt);
    beginActionFrame();
    clockTicks_ += ticks;
    ++frames_;
    // A scene runs this frame's time only if it was already active when the frame began; a
    // scene whose transition ends now starts from this moment.
    bool wasActive = scene_ && !inTransition();
    std::shared_ptr<Scene> startScene = scene_;
    // The transition advances before the input, so when it ends this frame, this frame's input
    // already reaches the new scene.
    if (inTransition()) {
        if (ticks > 0) markVisibleChange();  // the doors move
        transitionTicks_ += ticks;
        if (transitionTicks_ >= toTicks(transition_.duration)) endTransition();
    }

    deliverInput();
    if (eventHook_) eventHook_(*this);

    std::shared_ptr<Scene> s = scene_;
    if (s && !inTransition()) {
        // A scene that just arrived or just left its transition gets a zero step. For example,
        // with dt 1/60 it runs actions and physics with 0 and its clock advances 0 ticks.
        bool full = wasActive && s == startScene;
        double sceneDt = full ? dt : 0;
        s->advanceClock(full ? ticks : 0);
        // Each later step runs only if no earlier step's callback replaced the scene.
        auto stillHere = [&] { return scene_ == s; };
        s->update(now());
        if (stillHere()) s->runActions(sceneDt);
        if (stillHere()) s->runPhysics(sceneDt);
        if (stillHere()) s->fireDueTimers();
    }
    // Run-loop timers fire whatever scene is shown, during a transition too.
    fireRunLoopTimers();
    if (drawHook_) drawHook_(*this);
    // Scenes replaced during the frame are released only here, after every callback of the frame
    // has returned.
    retired_.clear();
}

void View::scheduleOnRunLoop(double delay, std::string name, std::function<void()> fn) {
    // The due time counts from the clock when scheduling, and the order counter breaks ties
    // between equal due times.
    runLoopTimers_.push_back({nextRunLoopTimer_++, clockTicks_ + toTicks(delay), std::move(name), std::move(fn)});
}

void View::fireRunLoopTimers() {
    // Timers made while these fire wait for the next frame.
    auto pending = std::stable_partition(runLoopTimers_.begin(), runLoopTimers_.end(),
                                         [this](const RunLoopTimer& t) { return t.due > clockTicks_; });
    // Due timers are moved out and erased before any runs, so callbacks can append to
    // runLoopTimers_ without disturbing this loop.
    std::vector<RunLoopTimer> due(std::make_move_iterator(pending), std::make_move_iterator(runLoopTimers_.end()));
    runLoopTimers_.erase(pending, runLoopTimers_.end());
    // Earliest due fires first: timers due at ticks 50 and 20 fire 20 first.
    std::sort(due.begin(), due.end(), [](const RunLoopTimer& a, const RunLoopTimer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (RunLoopTimer& t : due) {
        EventLog::instance().record("timer:" + t.name);
        // An empty function is skipped, but its name is still logged.
        if (t.fn) t.fn();
    }
}

}  // namespace platform
