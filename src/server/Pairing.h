#pragma once
// Who random pairing may take, and with whom. A player who leaves a random match before it
// was played out waits a cool-down, growing with each such leave, before random pairing takes
// it again, however long it stayed in each; two
// players who just met are not paired again at once. So a client that seeks and leaves over
// and over cannot stay first in the queue and spoil every honest player's match.

#include <string>

#include "server/Cooldowns.h"

namespace server {

/// Players' standing against random pairing (touched only by the service's thread).
class Pairing {
public:
    explicit Pairing(const Options& options)
        : options_(options), leaves_(options.leaveCooldown, options.maxLeaveCooldown, limits::kLeaveMemory) {}

    /// `a` and `b` were put in one match at `now`.
    void met(const std::string& a, const std::string& b, Clock::time_point now);
    /// True while `a` and `b` are not to be paired at random again.
    bool metRecently(const std::string& a, const std::string& b, Clock::time_point now) const;
    /// `id` left a random match before it was played out: a longer cool-down.
    void left(const std::string& id, Clock::time_point now);
    /// Time before random pairing may take `id` again.
    Millis cooldown(const std::string& id, Clock::time_point now) const;
    /// Forgets what no longer matters at `now`.
    void prune(Clock::time_point now);

private:
    const Options& options_;
    GrowingWaits leaves_;
    Cooldowns met_;
};

}  // namespace server
