#pragma once

#include "platform/core/Node.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Something that changes a node over time. An action made by a factory is a template:
/// `Node::runAction` runs a fresh copy, so one action can run on many nodes at once.
/// A running copy gets `start(node)` then `step(dt)` once per frame until `isDone()`.
/// A 0-second action completes in its first step.
class Action {
public:
    virtual ~Action() = default;

    /// A fresh, not yet started copy of this action (composites copy their children).
    virtual ActionPtr clone() const = 0;
    /// Prepares the copy to act on `target` (reads start values such as the current alpha).
    virtual void start(Node& target);
    /// Advances by dt seconds; returns the part of dt left over once the action is done
    /// (0 while it still runs), so a sequence hands the rest of a frame to its next action.
    virtual double step(double dt) = 0;
    /// True once the action has finished.
    virtual bool isDone() const = 0;
    /// Length in seconds (0 for instant actions; a group's longest, a sequence's sum).
    virtual double duration() const { return 0; }

    /// Moves the node by (dx, dy) points over `duration` seconds.
    static ActionPtr moveBy(double dx, double dy, double duration);
    /// Moves the node to (x, y) over `duration` seconds.
    static ActionPtr moveTo(double x, double y, double duration);
    /// Fades the node's alpha to 1.
    static ActionPtr fadeIn(double duration);
    /// Fades the node's alpha to 0.
    static ActionPtr fadeOut(double duration);
    /// Fades the node's alpha to `alpha`.
    static ActionPtr fadeAlphaTo(double alpha, double duration);
    /// Scales the node (both axes) to `scale`.
    static ActionPtr scaleTo(double scale, double duration);
    /// Multiplies both scales by `factor`.
    static ActionPtr scaleBy(double factor, double duration);
    /// Rotates the node by `radians` (counter-clockwise positive).
    static ActionPtr rotateBy(double radians, double duration);
    /// Does nothing for `duration` seconds.
    static ActionPtr wait(double duration);
    /// Plays a sound effect by name (its base name is looked up among the sounds). With
    /// `waitForCompletion` the action lasts as long as the sound player says the sound does.
    static ActionPtr playSound(const std::string& name, bool waitForCompletion);
    /// Calls `block` once, instantly.
    static ActionPtr run(std::function<void()> block);
    /// Runs the actions one after the other.
    static ActionPtr sequence(std::vector<ActionPtr> actions);
    /// Runs the actions together; done when the longest is done.
    static ActionPtr group(std::vector<ActionPtr> actions);
    /// Takes the node out of its parent, instantly.
    static ActionPtr removeFromParent();

protected:
    Node* target_ = nullptr;
};

/// An action that lasts a given time and computes its effect from t in [0, 1].
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node& target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double duration() const override { return duration_; }

protected:
    /// Applies the effect at fraction t of the duration (t in [0, 1]).
    virtual void update(double t) = 0;

private:
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

/// The same factories as free functions: `act::sequence({act::wait(1), act::fadeIn(0)})`.
namespace act {
/// See Action::moveBy.
inline ActionPtr moveBy(double dx, double dy, double d) { return Action::moveBy(dx, dy, d); }
/// See Action::moveTo.
inline ActionPtr moveTo(double x, double y, double d) { return Action::moveTo(x, y, d); }
/// See Action::fadeIn.
inline ActionPtr fadeIn(double d) { return Action::fadeIn(d); }
/// See Action::fadeOut.
inline ActionPtr fadeOut(double d) { return Action::fadeOut(d); }
/// See Action::fadeAlphaTo.
inline ActionPtr fadeAlphaTo(double a, double d) { return Action::fadeAlphaTo(a, d); }
/// See Action::scaleTo.
inline ActionPtr scaleTo(double s, double d) { return Action::scaleTo(s, d); }
/// See Action::scaleBy.
inline ActionPtr scaleBy(double f, double d) { return Action::scaleBy(f, d); }
/// See Action::rotateBy.
inline ActionPtr rotateBy(double r, double d) { return Action::rotateBy(r, d); }
/// See Action::wait.
inline ActionPtr wait(double d) { return Action::wait(d); }
/// See Action::playSound.
inline ActionPtr playSound(const std::string& n, bool w) { return Action::playSound(n, w); }
/// See Action::run.
inline ActionPtr run(std::function<void()> f) { return Action::run(std::move(f)); }
/// See Action::sequence.
inline ActionPtr sequence(std::vector<ActionPtr> a) { return Action::sequence(std::move(a)); }
/// See Action::group.
inline ActionPtr group(std::vector<ActionPtr> a) { return Action::group(std::move(a)); }
/// See Action::removeFromParent.
inline ActionPtr removeFromParent() { return Action::removeFromParent(); }
}  // namespace act

/// Marks the start of a frame (View::frame calls it first). An action run before the frame
/// began gets the whole frame in its first step; one run during the frame (by input or
/// update) starts with a 0-second step, so every action counts from the moment it was run.
void beginActionFrame();

/// Runs one action pass over a scene tree: every running action of every node in the tree,
/// in start order. Actions started during the pass get their first (0-second) step in the
/// same pass. Nodes removed from the tree during the pass stop running their actions.
void runActionPass(Node& root, double dt);

}  // namespace platform
