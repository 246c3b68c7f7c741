/*
 * Cooldowns keeps one end time per key, and a second hold keeps the later end. GrowingWaits keeps
 * each key's repeat count, last repeat and wait end, and doubles the wait per repeat. Both report
 * time left rounded up to whole milliseconds.
 */
#include "server/Cooldowns.h"

#include <algorithm>

namespace server {

void Cooldowns::hold(const std::string& key, Clock::time_point until) {
    auto [it, added] = until_.try_emplace(key, until);
    if (!added) it->second = std::max(it->second, until);
}

Millis Cooldowns::left(const std::string& key, Clock::time_point now) const {
    auto it = until_.find(key);
    if (it == until_.end() || it->second <= now) return Millis(0);
    return std::chrono::ceil<Millis>(it->second - now);
}

void Cooldowns::prune(Clock::time_point now) {
    std::erase_if(until_, [now](const auto& entry) { return entry.second <= now; });
}

Millis GrowingWaits::repeat(const std::string& key, Clock::time_point now) {
    Standing& s = standing_[key];
    if (now - s.last > memory_) s.repeats = 0;
    s.repeats = std::min(s.repeats + 1, 30);
    s.last = now;
    Millis wait = base_;
    // With base 1 s and ceiling 8 s, repeats 1 to 5 give waits of 1, 2, 4, 8 and 8 s. A gap longer
    // than memory restarts at 1 s.
    for (int i = 1; i < s.repeats && wait < ceiling_; ++i) wait *= 2;
    wait = std::min(wait, ceiling_);
    s.until = now + wait;
    return wait;
}

Millis GrowingWaits::left(const std::string& key, Clock::time_point now) const {
    auto it = standing_.find(key);
    if (it == standing_.end() || it->second.until <= now) return Millis(0);
    return std::chrono::ceil<Millis>(it->second.until - now);
}

void GrowingWaits::prune(Clock::time_point now) {
    std::erase_if(standing_, [this, now](const auto& entry) {
        // A key still waiting, or repeated within memory, is kept, so its repeat count survives.
        return now - entry.second.last > memory_ && entry.second.until <= now;
    });
}

std::string inSeconds(Millis wait) { return std::to_string((wait.count() + 999) / 1000) + " s"; }

std::string pairKey(const std::string& a, const std::string& b) {
    return a < b ? a + '\n' + b : b + '\n' + a;
}

}  // namespace server
