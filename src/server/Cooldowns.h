#pragma once
// Marks that hold for a while, keyed by text: a pair of players who just met, an inviter and
// the player it may not invite again yet.

#include <chrono>
#include <string>
#include <unordered_map>

#include "server/Options.h"

namespace server {

using Clock = std::chrono::steady_clock;

/// Expiring marks, each held until its own time.
class Cooldowns {
public:
    /// Holds `key` until `until`; a later end already held stays.
    void hold(const std::string& key, Clock::time_point until);
    /// Time left on `key` at `now`; zero when it holds no more.
    Millis left(const std::string& key, Clock::time_point now) const;
    /// Forgets the marks that ended by `now`.
    void prune(Clock::time_point now);
    /// Marks held now.
    std::size_t size() const { return until_.size(); }

private:
    std::unordered_map<std::string, Clock::time_point> until_;
};

/// `wait` in whole seconds, rounded up, as a player reads it ("3 s").
std::string inSeconds(Millis wait);

/// The key of the pair `a`, `b` in either order.
std::string pairKey(const std::string& a, const std::string& b);

}  // namespace server
