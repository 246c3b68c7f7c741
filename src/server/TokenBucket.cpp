/*
 * Each call first refills the bucket by the time elapsed times the rate, capped at the burst.
 * `tryTake` and `ready` need a whole token, while `take` may drive the count below zero.
 */
#include "server/TokenBucket.h"

#include <algorithm>

namespace server {

void TokenBucket::refill(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    // With rate 0.5, burst 3 and 1 token, 4 s later this gives min(3, 1 + 2) = 3.
    if (seconds > 0) tokens_ = std::min(burst_, tokens_ + seconds * rate_);
    // A `now` earlier than the last refill leaves the stamp where it was, so no interval is
    // counted twice.
    refilled_ = std::max(refilled_, now);
}

bool TokenBucket::tryTake(Clock::time_point now) {
    if (!ready(now)) return false;
    tokens_ -= 1.0;
    return true;
}

bool TokenBucket::ready(Clock::time_point now) { return left(now) >= 1.0; }

double TokenBucket::left(Clock::time_point now) {
    refill(now);
    return tokens_;
}

void TokenBucket::take(Clock::time_point now) {
    refill(now);
    tokens_ -= 1.0;
}

void TokenBucket::giveBack(Clock::time_point now) {
    refill(now);
    tokens_ = std::min(burst_, tokens_ + 1.0);
}

bool TokenBucket::full(Clock::time_point now) {
    refill(now);
    return tokens_ >= burst_;
}

}  // namespace server
