#pragma once
// The window's timing: fixed game updates, frames presented no faster than the display
// refreshes, and how long to sleep in between. Pure arithmetic on seconds, for tests.

namespace platform::sdl {

/// Paces a loop that updates the game `updateRate` times a second on a fixed schedule and
/// presents at most once per display refresh.
class FramePacer {
public:
    /// Updates per second and the display's refresh rate (0 or less: taken as the update rate).
    FramePacer(double updateRate, double refreshRate);
    /// Seconds of game time in one update.
    double step() const { return step_; }
    /// Starts the schedule at `now`: the first update is due at once.
    void start(double now);
    /// The updates due at `now`, taken off the schedule. After a stall (a suspended process,
    /// a slow frame) at most kMaxCatchUp are run and the rest of the lost time is dropped, so
    /// the game never races to catch up.
    int takeDueUpdates(double now);
    /// Seconds to sleep from `now` until the next update is due (0 when it is due).
    double waitTime(double now) const;
    /// True when a frame presented at `now` would not come sooner than one refresh after
    /// the last presented one.
    bool mayPresent(double now) const;
    /// Records a frame presented at `now`.
    void presented(double now) { lastPresent_ = now; }

    /// Longest run of updates made up for at once (a tenth of a second at 60 a second).
    static constexpr int kMaxCatchUp = 6;

private:
    double step_;
    double refreshInterval_;
    double nextUpdate_ = 0;
    double lastPresent_ = -1e300;
};

}  // namespace platform::sdl
