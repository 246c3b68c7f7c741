/*
 * Keeps a decaying count for each key. Each stored count carries the time it was last brought up
 * to date, and it is decayed only when read, by the time passed since then. add folds in the decay
 * before adding, and it keeps the map bounded by pruning first and then evicting the smallest
 * count.
 */
#include "server/RecentCounts.h"

#include <algorithm>
#include <cmath>

namespace server {

namespace {
constexpr double kForgotten = 0.25;
}  // namespace

double RecentCounts::decayed(const Count& c, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - c.at).count();
    // A time at or before the stamp, or a half-life of 0 or less, leaves the count as stored.
    if (seconds <= 0 || halfLife_ <= 0) return c.value;
    // With a half-life of 3600 s, a count of 8 read 7200 s later is 8 * 2^-2 = 2.
    return c.value * std::exp2(-seconds / halfLife_);
}

double RecentCounts::count(const std::string& key, Clock::time_point now) const {
    const auto it = counts_.find(key);
    return it == counts_.end() ? 0 : decayed(it->second, now);
}

void RecentCounts::add(const std::string& key, Clock::time_point now, double amount) {
    auto it = counts_.find(key);
    if (it == counts_.end()) {
        // Taking back from an unknown key stores nothing.
        if (amount <= 0 || maxKeys_ == 0) return;
        if (counts_.size() >= maxKeys_) prune(now);
        if (counts_.size() >= maxKeys_) {
            // Rare (a count lasts hours, and registrations come at a bounded rate): the key
            // that did least lately is forgotten first.
            const auto least = std::min_element(counts_.begin(), counts_.end(), [&](const auto& a, const auto& b) {
                return decayed(a.second, now) < decayed(b.second, now);
            });
            counts_.erase(least);
        }
        it = counts_.emplace(key, Count{0, now}).first;
    }
    Count& c = it->second;
    c.value = std::max(0.0, decayed(c, now) + amount);
    // The stamp never moves backwards, so decay is never undone.
    c.at = std::max(c.at, now);
    // largest_ is a copy of the count and is replaced only when this count passes it.
    if (c.value > decayed(largest_, now)) largest_ = c;
}

void RecentCounts::prune(Clock::time_point now) {
    std::erase_if(counts_, [&](const auto& entry) { return decayed(entry.second, now) < kForgotten; });
}

}  // namespace server
