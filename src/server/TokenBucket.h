#pragma once
// A token bucket, the shape of every rate limit of the service.

#include <chrono>

namespace server {

/// Rates of a limit kept per source and for the whole service: tokens a second, and at once;
/// optionally also per wider network (a network burst of 0 keeps no such share). With a
/// network reserve, once fewer tokens than it are left in the service's bucket, a network may
/// take one only while more are left than it took lately, counted with a half-life and scaled
/// down when the largest count is above the reserve (0 keeps no reserve): the networks that
/// took the most wait first.
struct BucketRates {
    double perSource = 0, sourceBurst = 0, total = 0, totalBurst = 0;
    double perNetwork = 0, networkBurst = 0;
    double networkReserve = 0, recentHalfLife = 3600;
};

/// Rates of what a source may fail before it is barred and, while barred, ask for: each a
/// token bucket of so many a second, and at once. The sources of one subscriber's network
/// (an IPv6 /48) may fail together what its own bucket allows (a burst of 0 counts none).
struct FailureRates {
    double failures = 0, failureBurst = 0;  // failures before a bar
    double checks = 0, checkBurst = 0;      // signature checks while barred
    double turns = 0, turnBurst = 0;    // connections started while barred
    double networkFailures = 0, networkFailureBurst = 0;  // of a subscriber's sources together
};

/// A token bucket: `rate` tokens a second up to `burst`; it starts full.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;
    TokenBucket() = default;  // empty, and never refilled
    TokenBucket(double rate, double burst, Clock::time_point now)
        : rate_(rate), burst_(burst), tokens_(burst), refilled_(now) {}
    /// Takes a token when one is there; false when none is.
    bool tryTake(Clock::time_point now);
    /// True when a token is there now (without taking it).
    bool ready(Clock::time_point now);
    /// Tokens there now (below 0 when in debt).
    double left(Clock::time_point now);
    /// Takes one token; the bucket may go into debt when a token was spent by a request that
    /// was already under way.
    void take(Clock::time_point now);
    /// Gives back a token taken for an action that did not happen, up to the burst.
    void giveBack(Clock::time_point now);
    /// True when the bucket is full again (and so need not be kept).
    bool full(Clock::time_point now);

private:
    void refill(Clock::time_point now);
    double rate_ = 0, burst_ = 0, tokens_ = 0;
    Clock::time_point refilled_{};
};

}  // namespace server
