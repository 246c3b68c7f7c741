#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Node.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Panel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class View;
class PhysicsWorld;  // defined by the physics library

/// One finger on the screen, in scene points (origin bottom-left, y up).
struct Touch {
    Point location;
};

/// Two nodes whose bodies began to touch during a physics step.
struct Contact {
    NodePtr nodeA;
    NodePtr nodeB;
};

/// The physics hook of a scene. The physics library derives its world from this; the core
/// calls `step` once per frame after the actions and then delivers `takeContacts()` to the
/// scene, and tells the world when bodies enter or leave the scene's tree.
class PhysicsWorldBase {
public:
    virtual ~PhysicsWorldBase() = default;
    /// Advances the simulation by dt seconds of game time.
    virtual void step(double dt) = 0;
    /// The contacts that began since the last call, in the order they began.
    virtual std::vector<Contact> takeContacts() = 0;
    /// A node with a body joined the scene's tree (or got its body while in it).
    virtual void bodyAdded(Node& node, PhysicsBody& body) { (void)node, (void)body; }
    /// A node with a body left the scene's tree (or lost its body while in it).
    virtual void bodyRemoved(Node& node, PhysicsBody& body) { (void)node, (void)body; }
    /// The concrete world (the physics library returns `this`); nullptr in test doubles.
    virtual PhysicsWorld* asPhysicsWorld() { return nullptr; }
};

/// Receives a scene's named fields for the headless dump.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    /// An integer field.
    virtual void integer(const std::string& name, std::int64_t value) = 0;
    /// A real field.
    virtual void real(const std::string& name, double value) = 0;
    /// A text field.
    virtual void text(const std::string& name, const std::string& value) = 0;
    /// An array of integers.
    virtual void ints(const std::string& name, const std::vector<int>& values) = 0;
    /// Any arithmetic value: integers (and bool) as integers, floating point as reals.
    template <typename T>
        requires std::is_arithmetic_v<T>
    void field(const std::string& name, T value) {
        if constexpr (std::is_floating_point_v<T>)
            real(name, static_cast<double>(value));
        else
            integer(name, static_cast<std::int64_t>(value));
    }
};

/// Identifies a scene timer; 0 is never a valid id.
using TimerId = std::uint64_t;

/// The root of a tree of nodes shown by a View. Owns its timers, observers and physics world:
/// all of them end when the scene leaves its view or is destroyed, so no callback reaches a
/// scene that is gone. The scene's clock (for timers and actions) runs only while it is the
/// view's active scene: not before it is presented, not during a transition.
class Scene : public Node {
public:
    /// A scene of the given size in points.
    explicit Scene(Size size);
    ~Scene() override;

    std::string kind() const override { return "scene"; }
    /// The game's name of the scene's class, e.g. "Jeu" (shown by the headless dump).
    virtual std::string className() const { return "Scene"; }

    /// The scene's size in points.
    Size size() const { return size_; }
    /// Changes the scene's size.
    void setSize(Size s) { assignVisible(size_, s); }
    /// The colour behind every node.
    Color backgroundColor() const { return backgroundColor_; }
    /// Sets the background colour.
    void setBackgroundColor(Color c) { assignVisible(backgroundColor_, c); }
    /// The view presenting the scene, or nullptr.
    View* view() const { return view_; }

    /// Called once per frame while the scene is active, with the game clock in seconds.
    virtual void update(double now) { (void)now; }
    /// Fingers that went down this frame.
    virtual void touchesBegan(const std::vector<Touch>& touches) { (void)touches; }
    /// Fingers that moved.
    virtual void touchesMoved(const std::vector<Touch>& touches) { (void)touches; }
    /// Fingers that were lifted.
    virtual void touchesEnded(const std::vector<Touch>& touches) { (void)touches; }
    /// Typed text or an editing key, when no panel or alert takes it.
    virtual void textInput(const TextInput& input) { (void)input; }
    /// True when the scene has a text field that textInput types into.
    virtual bool takesText() const { return false; }
    /// A physics contact began (delivered after the step).
    virtual void didBeginContact(const Contact& contact) { (void)contact; }
    /// The scene became the view's scene (at the start of its transition, if any).
    virtual void didMoveToView(View& view) { (void)view; }
    /// The scene is being replaced; its timers and observers end right after this.
    virtual void willMoveFromView(View& view) { (void)view; }
    /// Writes the scene's named fields for the headless dump.
    virtual void dumpFields(FieldWriter& w) const { (void)w; }

    /// Calls `fn` once, `delay` seconds of this scene's clock from now, in the frame's timer
    /// phase; `name` is what the event log shows as "timer:NAME" when it fires.
    TimerId schedule(double delay, std::string name, std::function<void()> fn);
    /// Cancels a timer that has not fired (unknown ids are ignored).
    void cancelTimer(TimerId id);
    /// Seconds of this scene's clock until a pending timer fires; negative when `id` is not
    /// pending (fired, cancelled or unknown).
    double timeUntil(TimerId id) const;
    /// Cancels every pending timer of the scene.
    void cancelAllTimers();
    /// Number of timers still pending.
    std::size_t pendingTimers() const { return timers_.size(); }

    /// Observes a notification of the default centre for as long as the scene is alive and
    /// in its view (or not yet presented).
    void observe(const std::string& notificationName, std::function<void()> fn);
    /// Drops every observer made with observe().
    void stopObserving() { observers_.clear(); }

    /// Installs the physics world (the physics library calls this); bodies already in the
    /// tree are announced to it.
    void setPhysicsWorld(std::unique_ptr<PhysicsWorldBase> world);
    /// The installed physics hook, or nullptr.
    PhysicsWorldBase* physicsWorldBase() const { return physics_.get(); }
    /// The physics library's world, or nullptr until one is installed.
    PhysicsWorld* physicsWorld() const { return physics_ ? physics_->asPhysicsWorld() : nullptr; }

    /// Seconds this scene has been active (its own clock, used by its timers).
    double sceneTime() const;

    // Frame phases, run by View::frame (public for tests and benchmarks).
    /// Advances the scene's own clock by `ticks` (see View::kTicksPerSecond).
    void advanceClock(std::int64_t ticks) { clockTicks_ += ticks; }
    /// Runs every running action of the tree for dt seconds.
    void runActions(double dt);
    /// Steps the physics world and delivers its contacts to didBeginContact.
    void runPhysics(double dt);
    /// Fires the timers that are due on the scene's clock, in due order then schedule order.
    void fireDueTimers();
    /// Ends timers and observers: the scene left its view (called by View).
    void retire();

protected:
    Scene* asScene() override { return this; }

private:
    friend class View;
    struct Timer {
        TimerId id;
        std::int64_t due;
        std::string name;
        std::function<void()> fn;
    };

    Size size_;
    Color backgroundColor_ = Color::black();
    View* view_ = nullptr;
    std::int64_t clockTicks_ = 0;
    TimerId nextTimer_ = 1;
    std::vector<Timer> timers_;
    std::vector<ObserverToken> observers_;
    std::unique_ptr<PhysicsWorldBase> physics_;
};

/// Shared handle to a scene.
using ScenePtr = std::shared_ptr<Scene>;

}  // namespace platform
