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

std::string inSeconds(Millis wait) { return std::to_string((wait.count() + 999) / 1000) + " s"; }

std::string pairKey(const std::string& a, const std::string& b) {
    return a < b ? a + '\n' + b : b + '\n' + a;
}

}  // namespace server
