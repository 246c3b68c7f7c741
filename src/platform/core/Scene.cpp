/*
 * Implements a scene's own clock, its timers, its notification observers and its physics hook.
 * Timer due times are stored in clock ticks, so a timer becomes due only as advanceClock moves
 * clockTicks_, and it fires in the fireDueTimers phase. runActions and runPhysics are the other
 * per-frame phases. retire and the destructor both drop every timer and observer.
 */
#include "platform/core/Scene.h"

#include "platform/core/Action.h"
#include "platform/core/Events.h"
#include "platform/core/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

Scene::Scene(Size size) : size_(size) {}

Scene::~Scene() {
    // Observers and timers go first, so nothing can call into a half-destroyed scene.
    observers_.clear();
    timers_.clear();
}

double Scene::sceneTime() const { return static_cast<double>(clockTicks_) / View::kTicksPerSecond; }

TimerId Scene::schedule(double delay, std::string name, std::function<void()> fn) {
    // A negative, infinite or NaN delay becomes 0, so the timer is due at the current tick.
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    // The delay is rounded to the nearest tick; for example, 0.5 s becomes llround(0.5 ×
    // kTicksPerSecond) ticks past the current clock.
    auto ticks = static_cast<std::int64_t>(std::llround(delay * View::kTicksPerSecond));
    // Ids count up from 1, so they break ties between timers due on the same tick in the order
    // they were scheduled.
    TimerId id = nextTimer_++;
    timers_.push_back({id, clockTicks_ + ticks, std::move(name), std::move(fn)});
    return id;
}

void Scene::cancelTimer(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

double Scene::timeUntil(TimerId id) const {
    // A timer that is past due but not yet fired reports 0, so a negative result means it is not
    // pending.
    for (const Timer& t : timers_)
        if (t.id == id) return static_cast<double>(std::max<std::int64_t>(0, t.due - clockTicks_)) / View::kTicksPerSecond;
    return -1;
}

void Scene::cancelAllTimers() { timers_.clear(); }

void Scene::observe(const std::string& notificationName, std::function<void()> fn) {
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(notificationName, std::move(fn)));
}

void Scene::setPhysicsWorld(std::unique_ptr<PhysicsWorldBase> world) {
    physics_ = std::move(world);
    // Installing nullptr announces nothing. Otherwise every node that already has a body is
    // reported through bodyAdded, because those bodies joined the tree before the world existed.
    if (!physics_) return;
    for (Node* n : drawOrder())
        if (n->physicsBody()) physics_->bodyAdded(*n, *n->physicsBody());
}

void Scene::runActions(double dt) { runActionPass(*this, dt); }

void Scene::runPhysics(double dt) {
    if (!physics_) return;
    physics_->step(dt);
    for (const Contact& c : physics_->takeContacts()) didBeginContact(c);
}

void Scene::fireDueTimers() {
    // Timers made while these fire wait for the next frame, even with a 0 delay.
    std::vector<Timer> due;
    // The due timers are copied first, because their callbacks may schedule or cancel timers and
    // so change timers_ during the loop.
    for (auto& t : timers_)
        if (t.due <= clockTicks_) due.push_back(t);
    if (due.empty()) return;
    // Earlier due tick first, then lower id.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    for (auto& t : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& x) { return x.id == t.id; });
        if (it == timers_.end()) continue;  // cancelled by an earlier timer of this frame
        // The timer is erased before its callback runs, so inside the callback timeUntil reports
        // it as not pending and cancelTimer on it does nothing.
        timers_.erase(it);
        EventLog::instance().record("timer:" + t.name);
        if (t.fn) t.fn();
    }
}

// Unlike destruction, the physics world and the clock are kept.
void Scene::retire() {
    observers_.clear();
    timers_.clear();
}

}  // namespace platform
