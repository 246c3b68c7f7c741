#include "server/Pairing.h"

#include <algorithm>

namespace server {

void Pairing::met(const std::string& a, const std::string& b, Clock::time_point now) {
    met_.hold(pairKey(a, b), now + options_.rematchGap);
}

bool Pairing::metRecently(const std::string& a, const std::string& b, Clock::time_point now) const {
    return met_.left(pairKey(a, b), now).count() > 0;
}

bool Pairing::left(const std::string& id, Clock::time_point began, Clock::time_point now) {
    if (now - began >= options_.quickLeave) return false;
    Standing& s = standing_[id];
    if (now - s.last > limits::kQuickLeaveMemory) s.quickLeaves = 0;
    s.quickLeaves = std::min(s.quickLeaves + 1, 30);
    s.last = now;
    // The base cool-down, doubled for each quick leave after the first, up to the ceiling.
    Millis wait = options_.quickLeaveCooldown;
    for (int i = 1; i < s.quickLeaves && wait < options_.maxQuickLeaveCooldown; ++i) wait *= 2;
    s.readyAt = now + std::min(wait, options_.maxQuickLeaveCooldown);
    return true;
}

Millis Pairing::cooldown(const std::string& id, Clock::time_point now) const {
    auto it = standing_.find(id);
    if (it == standing_.end() || it->second.readyAt <= now) return Millis(0);
    return std::chrono::ceil<Millis>(it->second.readyAt - now);
}

void Pairing::prune(Clock::time_point now) {
    met_.prune(now);
    std::erase_if(standing_, [now](const auto& entry) {
        return now - entry.second.last > limits::kQuickLeaveMemory && entry.second.readyAt <= now;
    });
}

}  // namespace server
