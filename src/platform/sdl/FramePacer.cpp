#include "platform/sdl/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

FramePacer::FramePacer(double updateRate, double refreshRate) {
    if (!(updateRate > 0) || !std::isfinite(updateRate)) updateRate = 60;
    step_ = 1 / updateRate;
    refreshInterval_ = refreshRate > 0 && std::isfinite(refreshRate) ? 1 / refreshRate : step_;
}

void FramePacer::start(double now) { nextUpdate_ = now; }

int FramePacer::takeDueUpdates(double now) {
    if (now < nextUpdate_) return 0;
    const double late = now - nextUpdate_;
    const int due = static_cast<int>(std::floor(late / step_)) + 1;
    if (due > kMaxCatchUp) {
        nextUpdate_ = now + step_;  // the lost time is dropped
        return kMaxCatchUp;
    }
    nextUpdate_ += due * step_;
    return due;
}

double FramePacer::waitTime(double now) const { return std::max(0.0, nextUpdate_ - now); }

bool FramePacer::mayPresent(double now) const {
    // A millisecond of slack keeps a 60 Hz display from skipping every other 60 Hz update.
    return now - lastPresent_ >= refreshInterval_ - 0.001;
}

}  // namespace platform::sdl
