#pragma once
// Marks that hold for a while, keyed by text: a pair of players who just met, an inviter and
// the player it may not invite again yet; and waits that grow as their keys repeat.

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

/// Waits that grow with each repeat, keyed by text: the base, doubled for each repeat after
/// the first up to a ceiling; repeats are forgotten once none came for the memory.
class GrowingWaits {
public:
    GrowingWaits(Millis base, Millis ceiling, Millis memory)
        : base_(base), ceiling_(ceiling), memory_(memory) {}
    /// `key` did it again at `now`: its wait starts there, longer than the last; returns it.
    Millis repeat(const std::string& key, Clock::time_point now);
    /// Time left on `key`'s wait at `now`; zero when it is over.
    Millis left(const std::string& key, Clock::time_point now) const;
    /// Forgets the keys whose wait is over and whose repeats are forgotten by `now`.
    void prune(Clock::time_point now);
    /// Keys remembered now.
    std::size_t size() const { return standing_.size(); }
    /// True when `key` is remembered (its wait or its repeats).
    bool remembers(const std::string& key) const { return standing_.contains(key); }

private:
    struct Standing {
        int repeats = 0;
        Clock::time_point last{}, until{};
    };
    Millis base_, ceiling_, memory_;
    std::unordered_map<std::string, Standing> standing_;
};

/// `wait` in whole seconds, rounded up, as a player reads it ("3 s").
std::string inSeconds(Millis wait);

/// The key of the pair `a`, `b` in either order.
std::string pairKey(const std::string& a, const std::string& b);

}  // namespace server
