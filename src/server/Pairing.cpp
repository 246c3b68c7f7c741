#include "server/Pairing.h"

#include <algorithm>

namespace server {

void Pairing::met(const std::string& a, const std::string& b, Clock::time_point now) {
    met_.hold(pairKey(a, b), now + options_.rematchGap);
}

bool Pairing::metRecently(const std::string& a, const std::string& b, Clock::time_point now) const {
    return met_.left(pairKey(a, b), now).count() > 0;
}

void Pairing::left(const std::string& id, Clock::time_point now) {
    Standing& s = standing_[id];
    if (now - s.last > limits::kLeaveMemory) s.leaves = 0;
    s.leaves = std::min(s.leaves + 1, 30);
    s.last = now;
    // The base cool-down, doubled for each leave after the first, up to the ceiling.
    Millis wait = options_.leaveCooldown;
    for (int i = 1; i < s.leaves && wait < options_.maxLeaveCooldown; ++i) wait *= 2;
    s.readyAt = now + std::min(wait, options_.maxLeaveCooldown);
}

Millis Pairing::cooldown(const std::string& id, Clock::time_point now) const {
    auto it = standing_.find(id);
    if (it == standing_.end() || it->second.readyAt <= now) return Millis(0);
    return std::chrono::ceil<Millis>(it->second.readyAt - now);
}

void Pairing::prune(Clock::time_point now) {
    met_.prune(now);
    std::erase_if(standing_, [now](const auto& entry) {
        return now - entry.second.last > limits::kLeaveMemory && entry.second.readyAt <= now;
    });
}

}  // namespace server
