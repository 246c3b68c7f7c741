#include "server/AddressBars.h"

namespace server {

AddressBars::AddressBars(FailureRates rates, Millis base, Millis ceiling, Millis memory, std::size_t maxSources)
    : rates_(rates), base_(base), bars_(base, ceiling, memory), maxSources_(maxSources) {}

AddressBars::Standing* AddressBars::standing(const std::string& source, const std::string& network,
                                             Clock::time_point now) {
    auto it = sources_.find(source);
    if (it != sources_.end()) return &it->second;
    if (sources_.size() >= maxSources_) prune(now);
    if (sources_.size() >= maxSources_) return nullptr;
    Standing s{network, TokenBucket(rates_.failures, rates_.failureBurst, now),
               TokenBucket(rates_.checks, rates_.checkBurst, now),
               TokenBucket(rates_.turns, rates_.turnBurst, now), 0, now};
    return &sources_.emplace(source, std::move(s)).first->second;
}

AddressBars::Failed AddressBars::fail(const std::string& source, const std::string& network,
                                      Clock::time_point now, bool last) {
    Standing* s = standing(source, network, now);
    const bool barred = bars_.left(source, now).count() > 0;
    // A barred source's every failure is a repeat; otherwise its failures are counted in a
    // bucket, and the one that finds it empty bars it. With no room to count, it bars.
    // With no room to count it, the failure closes its connection all the same, but nothing is
    // kept of it: what is kept stays bounded.
    if (!s) return {base_, false};
    // Failures while barred keep the bucket empty, so that a source that fails again right
    // after its bar is barred again at once.
    const bool counted = s->failures.tryTake(now);
    if (!barred && !last && counted) return {};
    const Millis bar = bars_.repeat(source, now);
    if (barred) ++s->unsaid;
    return {bar, !barred};
}

Millis AddressBars::left(const std::string& source, Clock::time_point now) const {
    return bars_.left(source, now);
}

bool AddressBars::takeCheck(const std::string& source, Clock::time_point now) {
    // A barred source with no room to be tracked gets none: its cost stays bounded.
    auto it = sources_.find(source);
    return it != sources_.end() && it->second.checks.tryTake(now);
}

bool AddressBars::takeTurn(const std::string& source, Clock::time_point now) {
    if (bars_.left(source, now).count() == 0) return true;
    auto it = sources_.find(source);
    return it != sources_.end() && it->second.turns.tryTake(now);
}

void AddressBars::prune(Clock::time_point now) {
    bars_.prune(now);
    for (auto it = sources_.begin(); it != sources_.end();) {
        Standing& s = it->second;
        const bool forgotten = s.unsaid == 0 && !bars_.remembers(it->first) && s.failures.full(now);
        it = forgotten ? sources_.erase(it) : std::next(it);
    }
}

}  // namespace server
