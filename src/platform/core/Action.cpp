/*
 * Implements the actions behind Action's factories and the per-frame pass that drives them.
 * Interval actions turn elapsed time into a fraction t and apply it in update. Instant actions
 * fire once. Sequence and Group pass the unused part of dt from one child to the next.
 * runActionPass collects the running actions of every node in the tree and steps them in order
 * value, with currentRun set so that composites can tell when a block stopped their run. It then
 * prunes finished runs and repeats for actions that blocks started. Each copy needs start before
 * step, since start records the target and the start values.
 */
#include "platform/core/Action.h"

#include "platform/core/Audio.h"

#include <algorithm>
#include <limits>

namespace platform {

// currentActionFrame is compared with a run's frame to find actions run during this frame;
// actionsRunSoFar is read before and after each round of runActionPass to see whether blocks
// started any action.
std::uint64_t currentActionFrame();  // Node.cpp
std::uint64_t actionsRunSoFar();     // Node.cpp

namespace {

// The running action whose step is under way; composites stop early when a block they ran
// removed it (removeAllActions or removeActionForKey on the node).
const Node::RunningAction* currentRun = nullptr;
// True only while runActionPass is stepping a run that has been stopped; outside a pass currentRun
// is null, so this is false.
bool runStopped() { return currentRun && currentRun->stopped; }

// Time tolerance: an interval whose elapsed time falls a rounding error short of its duration
// still counts as finished.
constexpr double kEpsilon = 1e-9;

class MoveBy final : public IntervalAction {
public:
    MoveBy(double dx, double dy, double d) : IntervalAction(d), dx_(dx), dy_(dy) {}
    ActionPtr clone() const override { return std::make_shared<MoveBy>(dx_, dy_, duration()); }
    void start(Node& n) override {
        IntervalAction::start(n);
        // last_ holds where this action last put the node, so update can tell another's move from
        // its own.
        start_ = last_ = n.position();
    }

protected:
    void update(double t) override {
        // Moves made by others since the last update shift the path, so moves add up; with
        // none, the node lands exactly on start + (dx, dy).
        Point now = target_->position();
        start_.x += now.x - last_.x;
        start_.y += now.y - last_.y;
        // Example: dx 10 from (0, 0) sets (5, 0) at t 0.5; if something else then moves the node
        // to (5, 3), start_ becomes (0, 3) and t 1 lands on (10, 3).
        last_ = {start_.x + dx_ * t, start_.y + dy_ * t};
        target_->setPosition(last_);
    }

private:
    double dx_, dy_;
    Point start_, last_;
};

class MoveTo final : public IntervalAction {
public:
    MoveTo(double x, double y, double d) : IntervalAction(d), to_{x, y} {}
    ActionPtr clone() const override { return std::make_shared<MoveTo>(to_.x, to_.y, duration()); }
    void start(Node& n) override {
        IntervalAction::start(n);
        // from_ is read at start, so each running copy moves from wherever the node is when it
        // begins.
        from_ = n.position();
    }

protected:
    void update(double t) override {
        // Absolute, unlike MoveBy: a move made by something else during the action is overwritten
        // at the next update.
        target_->setPosition(from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t);
    }

private:
    Point to_, from_;
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(double a, double d) : IntervalAction(d), to_(a) {}
    ActionPtr clone() const override { return std::make_shared<FadeTo>(to_, duration()); }
    void start(Node& n) override {
        IntervalAction::start(n);
        from_ = n.alpha();
    }

protected:
    void update(double t) override { target_->setAlpha(from_ + (to_ - from_) * t); }

private:
    double to_, from_ = 1;
};

class ScaleTo final : public IntervalAction {
public:
    // by = true: multiply the start scale by `value` (scale by); else go to `value`.
    ScaleTo(double value, double d, bool by) : IntervalAction(d), value_(value), by_(by) {}
    ActionPtr clone() const override { return std::make_shared<ScaleTo>(value_, duration(), by_); }
    void start(Node& n) override {
        IntervalAction::start(n);
        fromX_ = n.xScale();
        fromY_ = n.yScale();
    }

protected:
    void update(double t) override {
        // When scaling by, the end scale comes from the start scale: scaleBy(2) from an xScale of
        // 1.5 ends at 3, while scaleTo(2) ends at 2 whatever the start.
        double toX = by_ ? fromX_ * value_ : value_, toY = by_ ? fromY_ * value_ : value_;
        target_->setXScale(fromX_ + (toX - fromX_) * t);
        target_->setYScale(fromY_ + (toY - fromY_) * t);
    }

private:
    double value_;
    bool by_;
    double fromX_ = 1, fromY_ = 1;
};

class RotateBy final : public IntervalAction {
public:
    RotateBy(double r, double d) : IntervalAction(d), by_(r) {}
    ActionPtr clone() const override { return std::make_shared<RotateBy>(by_, duration()); }
    void start(Node& n) override {
        IntervalAction::start(n);
        start_ = last_ = n.zRotation();
    }

protected:
    void update(double t) override {
        start_ += target_->zRotation() - last_;  // rotations by others add up
        last_ = start_ + by_ * t;
        target_->setZRotation(last_);
    }

private:
    double by_, start_ = 0, last_ = 0;
};

class Wait final : public IntervalAction {
public:
    explicit Wait(double d) : IntervalAction(d) {}
    ActionPtr clone() const override { return std::make_shared<Wait>(duration()); }

protected:
    // Nothing to apply; IntervalAction::step alone counts the time.
    void update(double) override {}
};

// An action that does its work once, in its first step.
class Instant : public Action {
public:
    // Firing takes no time, so all of dt is handed back, both on the firing step and on any later
    // one.
    double step(double dt) override {
        if (!done_) {
            done_ = true;
            fire();
        }
        return dt;
    }
    bool isDone() const override { return done_; }
    void start(Node& n) override {
        Action::start(n);
        // Cleared so that a restarted copy fires again.
        done_ = false;
    }

protected:
    virtual void fire() = 0;

private:
    bool done_ = false;
};

class RunBlock final : public Instant {
public:
    explicit RunBlock(std::function<void()> f) : block_(std::move(f)) {}
    ActionPtr clone() const override { return std::make_shared<RunBlock>(block_); }

protected:
    void fire() override {
        if (block_) block_();
    }

private:
    std::function<void()> block_;
};

class RemoveFromParent final : public Instant {
public:
    ActionPtr clone() const override { return std::make_shared<RemoveFromParent>(); }

protected:
    void fire() override { target_->removeFromParent(); }
};

class PlaySound final : public Action {
public:
    PlaySound(std::string name, bool wait) : name_(std::move(name)), wait_(wait) {}
    ActionPtr clone() const override { return std::make_shared<PlaySound>(name_, wait_); }
    void start(Node& n) override {
        Action::start(n);
        started_ = false;
        left_ = 0;
    }
    double step(double dt) override {
        if (!started_) {
            started_ = true;
            playSoundEffect(name_);
            // left_ becomes the sound's length only when waiting and a sound player exists;
            // otherwise it stays 0 and the action ends in this step with all of dt left over.
            if (wait_ && soundPlayer()) left_ = std::max(0.0, soundPlayer()->duration(soundBaseName(name_)));
            if (left_ <= kEpsilon) return dt;
            // The sound starts at the beginning of this step, so this step already counts.
        }
        if (left_ <= kEpsilon) return dt;
        // Example: left_ 0.5 and steps of 0.3 give left_ 0.2 and a return of 0, then done with 0.1
        // handed back.
        if (dt + kEpsilon >= left_) {
            double rest = dt - left_;
            left_ = 0;
            return std::max(0.0, rest);
        }
        left_ -= dt;
        return 0;
    }
    bool isDone() const override { return started_ && left_ <= kEpsilon; }

private:
    std::string name_;
    bool wait_;
    bool started_ = false;
    double left_ = 0;
};

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> a) : actions_(std::move(a)) {
        // Null entries are dropped here so that stepping and cloning never dereference one; an
        // empty sequence is done at once and passes dt through.
        std::erase(actions_, nullptr);
    }
    ActionPtr clone() const override {
        std::vector<ActionPtr> copies;
        for (auto& a : actions_) copies.push_back(a->clone());
        return std::make_shared<Sequence>(std::move(copies));
    }
    void start(Node& n) override {
        Action::start(n);
        index_ = 0;
        // Only the first child starts now; each later child starts when reached, so it reads its
        // start values, such as position or alpha, at that moment.
        if (!actions_.empty()) actions_[0]->start(n);
    }
    double step(double dt) override {
        // The loop hands each finished child's leftover to the next child in the same step:
        // wait(0.1) then a 1-second move, stepped with 0.25, finishes the wait with 0.15 left and
        // moves for 0.15.
        while (index_ < actions_.size()) {
            dt = actions_[index_]->step(dt);
            // A block run by the child stopped this run, for example by removing all actions, so
            // no further child is started or stepped.
            if (runStopped()) return 0;
            if (!actions_[index_]->isDone()) return 0;
            if (++index_ < actions_.size()) actions_[index_]->start(*target_);
        }
        return dt;
    }
    bool isDone() const override { return index_ >= actions_.size(); }
    double duration() const override {
        double d = 0;
        for (auto& a : actions_) d += a->duration();
        return d;
    }

private:
    std::vector<ActionPtr> actions_;
    std::size_t index_ = 0;
};

class Group final : public Action {
public:
    // As in Sequence, null children are dropped; all children start together.
    explicit Group(std::vector<ActionPtr> a) : actions_(std::move(a)) { std::erase(actions_, nullptr); }
    ActionPtr clone() const override {
        std::vector<ActionPtr> copies;
        for (auto& a : actions_) copies.push_back(a->clone());
        return std::make_shared<Group>(std::move(copies));
    }
    void start(Node& n) override {
        Action::start(n);
        for (auto& a : actions_) a->start(n);
    }
    double step(double dt) override {
        // The maximum marks that no child was stepped; otherwise rest becomes the smallest
        // leftover, the one of the child that ended last. Example: leftovers of 0.3 and 0.1 from
        // dt 0.5 give 0.1.
        double rest = std::numeric_limits<double>::max();
        for (auto& a : actions_) {
            // Children done in earlier steps are skipped, so none is stepped past its end.
            if (!a->isDone()) {
                rest = std::min(rest, a->step(dt));
                if (runStopped()) return 0;
            }
        }
        if (!isDone()) return 0;
        // When no child was stepped (an empty group, or all children already done), the whole dt
        // is left over.
        return rest == std::numeric_limits<double>::max() ? dt : rest;
    }
    bool isDone() const override {
        return std::all_of(actions_.begin(), actions_.end(), [](auto& a) { return a->isDone(); });
    }
    double duration() const override {
        double d = 0;
        for (auto& a : actions_) d = std::max(d, a->duration());
        return d;
    }

private:
    std::vector<ActionPtr> actions_;
};

}  // namespace

void Action::start(Node& target) { target_ = &target; }

// Resets the clock so that a restarted copy runs again from t 0.
void IntervalAction::start(Node& target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

double IntervalAction::step(double dt) {
    // Once done, all time passes through to whatever follows.
    if (done_) return dt;
    elapsed_ += dt;
    // Finishing snaps to t 1 and returns the overshoot: duration 1, elapsed 0.9 and dt 0.25 give
    // update(1) and 0.15 back. A 0-second action always takes this branch, so the division below
    // never sees a zero duration.
    if (elapsed_ + kEpsilon >= duration_) {
        update(1.0);
        done_ = true;
        return std::max(0.0, elapsed_ - duration_);
    }
    update(elapsed_ / duration_);
    return 0;
}

ActionPtr Action::moveBy(double dx, double dy, double d) { return std::make_shared<MoveBy>(dx, dy, d); }
ActionPtr Action::moveTo(double x, double y, double d) { return std::make_shared<MoveTo>(x, y, d); }
ActionPtr Action::fadeIn(double d) { return std::make_shared<FadeTo>(1.0, d); }
ActionPtr Action::fadeOut(double d) { return std::make_shared<FadeTo>(0.0, d); }
ActionPtr Action::fadeAlphaTo(double a, double d) { return std::make_shared<FadeTo>(a, d); }
ActionPtr Action::scaleTo(double s, double d) { return std::make_shared<ScaleTo>(s, d, false); }
ActionPtr Action::scaleBy(double f, double d) { return std::make_shared<ScaleTo>(f, d, true); }
ActionPtr Action::rotateBy(double r, double d) { return std::make_shared<RotateBy>(r, d); }
ActionPtr Action::wait(double d) { return std::make_shared<Wait>(d); }
ActionPtr Action::playSound(const std::string& name, bool waitForCompletion) {
    return std::make_shared<PlaySound>(name, waitForCompletion);
}
ActionPtr Action::run(std::function<void()> block) { return std::make_shared<RunBlock>(std::move(block)); }
ActionPtr Action::sequence(std::vector<ActionPtr> a) { return std::make_shared<Sequence>(std::move(a)); }
ActionPtr Action::group(std::vector<ActionPtr> a) { return std::make_shared<Group>(std::move(a)); }
ActionPtr Action::removeFromParent() { return std::make_shared<RemoveFromParent>(); }

namespace {

// One running action met by a pass; keep holds its node alive if a block removes it from the tree
// during the pass, so the raw node pointer stays valid.
struct Pending {
    Node* node;
    NodePtr keep;  // holds the node while its actions run (empty for a root not held by a shared_ptr)
    std::shared_ptr<Node::RunningAction> run;
};

// Gathers runs depth first, each node's own before its children's, and skips stopped runs;
// freshOnly takes only runs not yet started, which are the ones blocks added in the last round.
void collect(Node& n, std::vector<Pending>& out, bool freshOnly) {
    NodePtr keep;
    for (auto& r : n.runningActions()) {
        if (r->stopped || (freshOnly && r->started)) continue;
        // Locked once per node, and only when the node has a run to keep.
        if (!keep) keep = n.weak_from_this().lock();
        out.push_back({&n, keep, r});
    }
    for (auto& c : n.children()) collect(*c, out, freshOnly);
}

}  // namespace

void runActionPass(Node& root, double dt) {
    std::vector<Pending> pending;
    collect(root, pending, false);
    // Runs are stepped by their order value, so start order holds across nodes; the sort is stable
    // and is skipped when the runs are already in order.
    auto byOrder = [](const Pending& a, const Pending& b) { return a.run->order < b.run->order; };
    // Several rounds: actions started by blocks of this pass get their first step in it too
    // (bounded, so a block that keeps starting blocks cannot hang the frame).
    for (int round = 0; round < 8 && !pending.empty(); ++round) {
        if (!std::is_sorted(pending.begin(), pending.end(), byOrder))
            std::stable_sort(pending.begin(), pending.end(), byOrder);
        std::uint64_t runsBefore = actionsRunSoFar();
        bool anyEnded = false;
        for (auto& p : pending) {
            auto& r = *p.run;
            // Runs stopped or finished by an earlier step of this round are passed over.
            if (r.stopped || r.action->isDone()) continue;
            Node* top = p.node;
            while (top->parent()) top = top->parent();
            if (top != &root) continue;  // left the tree during this pass
            double step = dt;
            if (!r.started) {
                r.started = true;
                r.action->start(*p.node);
                // An action run before the frame began gets the whole dt; one run during the frame
                // gets a 0-second first step, which still lets a 0-second or instant action finish
                // now.
                if (r.frame == currentActionFrame()) step = 0;  // run during this frame
            }
            // currentRun is saved and restored rather than cleared, so a pass nested inside a
            // block leaves the outer step's run in place.
            const Node::RunningAction* outer = currentRun;
            currentRun = &r;
            r.action->step(step);
            currentRun = outer;
            anyEnded = anyEnded || r.action->isDone();
        }
        // Pruning waits until the whole round has been stepped, and happens only when some run
        // finished in it.
        if (anyEnded)
            for (auto& p : pending) p.node->pruneActions();
        pending.clear();
        if (actionsRunSoFar() == runsBefore) break;  // no block started a new action
        // The next round takes only runs not yet started, so an action already stepped in this
        // pass is not stepped twice.
        collect(root, pending, true);
    }
}

}  // namespace platform
