#pragma once

#include "platform/core/Alert.h"
#include "platform/core/Geometry.h"
#include "platform/core/Panel.h"
#include "platform/core/Scene.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// How one scene replaces another.
struct Transition {
    enum class Kind { None, DoorsOpen, DoorsClose };
    Kind kind = Kind::None;
    double duration = 0;

    /// Immediate replacement.
    static Transition none() { return {}; }
    /// The outgoing scene splits in two doors that open horizontally onto the new one.
    static Transition doorsOpen(double seconds) { return {Kind::DoorsOpen, seconds}; }
    /// The new scene closes over the outgoing one as two doors meeting in the middle.
    static Transition doorsClose(double seconds) { return {Kind::DoorsClose, seconds}; }
};

/// How a scene is scaled into a window with aspect-fill: window = scene * scale + offset
/// (window pixels, y down; scene points, y up — see View::windowToScene).
struct AspectFill {
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
};

/// Computes the aspect-fill placement of a scene of `scene` size in a window of `window` size.
AspectFill aspectFill(Size scene, Size window);

/// The one view of the application: presents one scene at a time (with an optional
/// transition), holds the modal alerts, owns the game clock and runs the frame.
class View {
public:
    /// The clock counts in ticks of 1/3,600,000 s, so 1/60 s frames add up exactly.
    static constexpr std::int64_t kTicksPerSecond = 3'600'000;

    /// A view of the given size in points.
    explicit View(Size size);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// The view's size in points (scenes are made at this size).
    Size size() const { return size_; }

    /// Replaces the presented scene. With a transition, both scenes are drawn and neither is
    /// updated until it ends; the incoming scene's clock, actions, physics and timers start
    /// then. The outgoing scene's timers and observers end at once, and alerts it opened
    /// are closed without an answer. Safe to call from inside any callback of a scene.
    void presentScene(std::shared_ptr<Scene> scene, Transition t = Transition::none());
    /// The presented scene (the incoming one during a transition), or nullptr.
    Scene* scene() const { return scene_.get(); }
    /// Shared handle to the presented scene.
    const std::shared_ptr<Scene>& scenePtr() const { return scene_; }
    /// The outgoing scene while a transition runs, else nullptr.
    Scene* outgoingScene() const { return outgoing_.get(); }
    /// The running transition (Kind::None when there is none).
    const Transition& transition() const { return transition_; }
    /// Fraction 0..1 of the running transition.
    double transitionProgress() const;
    /// True while a transition runs.
    bool inTransition() const { return outgoing_ != nullptr || transition_.kind != Transition::Kind::None; }

    /// Shows an alert (queued behind one already open). It belongs to the scene presented
    /// now: if that scene is replaced first, the alert closes without an answer.
    void presentAlert(Alert alert);
    /// The open alert, or nullptr.
    const Alert* alert() const { return alerts_.empty() ? nullptr : &alerts_.front().alert; }
    /// Answers the open alert with a button index; false when no alert is open or the index
    /// is not a button's.
    bool answerAlert(int index);
    /// Closes the alerts, open or queued, that `which` picks, without an answer.
    void closeAlerts(const std::function<bool(const Alert&)>& which);

    /// Queues a touch going down at a point in scene coordinates (delivered at the start of
    /// the next frame, to the open alert if there is one, else to the scene; touches that
    /// arrive during a transition are dropped).
    void touchDown(Point p);
    /// Queues a touch moving.
    void touchMove(Point p);
    /// Queues a touch being lifted.
    void touchUp(Point p);
    /// Queues typed text (UTF-8) or an editing key, delivered with the touches: to the open
    /// panel if there is one (and no alert above it), else to the scene's textInput.
    void typeText(TextInput input);
    /// True when typed text would reach a text field now: the open panel's (with no alert
    /// above it), else the scene's (outside a transition).
    bool takesText() const;

    /// Opens a modal panel over the presented scene (replacing one already open).
    void presentPanel(std::shared_ptr<Panel> panel);
    /// Closes the open panel, if it is `panel` (nullptr: whichever is open).
    void closePanel(const Panel* panel = nullptr);
    /// The open panel, or nullptr.
    Panel* panel() const { return panel_.get(); }

    /// Delivers the queued touches now instead of at the start of the next frame (the
    /// headless driver does this so each touch command takes effect at once).
    void flushInput() { deliverInput(); }
    /// Converts a window point (pixels, y down) into scene points (y up) with aspect-fill.
    Point windowToScene(Point windowPoint, Size windowSize) const;

    /// Runs one frame of dt seconds: clock, input, update(now), actions, physics step,
    /// contacts, timers due, then the draw hook.
    void frame(double dt);
    /// The game clock in seconds.
    double now() const { return static_cast<double>(clockTicks_) / kTicksPerSecond; }
    /// Number of frames run.
    std::uint64_t frameCount() const { return frames_; }
    /// Calls `fn` once, `delay` seconds of the game clock from now, in the timer phase of a
    /// frame, whatever scene is presented then: a timer of the run loop rather than of a scene,
    /// for a step that outlives the scene that started it (`fn` keeps alive what it holds until
    /// it runs). The event log shows "timer:NAME" when it fires.
    void scheduleOnRunLoop(double delay, std::string name, std::function<void()> fn);
    /// Installs the function called at the end of each frame to draw it.
    void setDrawHook(std::function<void(View&)> hook) { drawHook_ = std::move(hook); }
    /// Installs the function run in each frame right after the input and before the scene's
    /// update: where outside events (the game network's) reach the game, on the frame's thread.
    void setEventHook(std::function<void(View&)> hook) { eventHook_ = std::move(hook); }

private:
    enum class TouchPhase { Down, Move, Up, Text };
    struct QueuedTouch {
        TouchPhase phase;
        Point location;
        TextInput text;
    };
    struct OpenAlert {
        Alert alert;
        const Scene* owner;  // compared only, never followed
    };
    struct RunLoopTimer {
        std::uint64_t order;
        std::int64_t due;
        std::string name;
        std::function<void()> fn;
    };
    void deliverInput();
    void deliverToAlert(const QueuedTouch& t);
    void deliverToPanel(const QueuedTouch& t);
    void attachPanel();
    void fireRunLoopTimers();
    void endTransition();

    Size size_;
    std::shared_ptr<Scene> scene_;
    std::shared_ptr<Scene> outgoing_;
    std::vector<std::shared_ptr<Scene>> retired_;
    Transition transition_;
    std::int64_t transitionTicks_ = 0;
    std::int64_t clockTicks_ = 0;
    std::uint64_t frames_ = 0;
    std::deque<OpenAlert> alerts_;
    int alertButtonDown_ = -1;
    std::vector<QueuedTouch> input_;
    std::shared_ptr<Panel> panel_;
    std::function<void(View&)> drawHook_;
    std::function<void(View&)> eventHook_;
    std::vector<RunLoopTimer> runLoopTimers_;
    std::uint64_t nextRunLoopTimer_ = 0;
};

}  // namespace platform
