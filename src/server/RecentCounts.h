#pragma once
// How much each key did lately: a count per key that halves every half-life, so that what a
// key did an hour ago weighs half of what it did now.

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace server {

/// Decaying counts per key. Counts that fell below a quarter are forgotten, and no more than
/// `maxKeys` are kept at once: past it, the smallest count makes room for a new key.
class RecentCounts {
public:
    using Clock = std::chrono::steady_clock;
    /// Counts halve every `halfLife` seconds.
    RecentCounts(double halfLife, std::size_t maxKeys) : halfLife_(halfLife), maxKeys_(maxKeys) {}
    /// The count of `key` at `now`; 0 for a key not counted.
    double count(const std::string& key, Clock::time_point now) const;
    /// Adds `amount` (1 by default; below 0 takes back, not under 0) to the count of `key`.
    void add(const std::string& key, Clock::time_point now, double amount = 1);
    /// The largest count at `now` (an upper bound once a count was taken back).
    double largest(Clock::time_point now) const { return decayed(largest_, now); }
    /// Forgets the keys whose count fell below a quarter.
    void prune(Clock::time_point now);
    /// Keys counted now.
    std::size_t size() const { return counts_.size(); }

private:
    struct Count {
        double value = 0;
        Clock::time_point at{};
    };
    double decayed(const Count& c, Clock::time_point now) const;

    double halfLife_;
    std::size_t maxKeys_;
    std::unordered_map<std::string, Count> counts_;
    // All counts decay alike, so the largest stays the largest until another grows past it.
    Count largest_;
};

}  // namespace server
