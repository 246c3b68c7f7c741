#include "server/AddressBars.h"

namespace server {

AddressBars::AddressBars(FailureRates rates, Millis base, Millis ceiling, Millis memory, std::size_t maxSources)
    : rates_(rates), base_(base), bars_(base, ceiling, memory), maxSources_(maxSources) {}

AddressBars::Standing* AddressBars::standing(const std::string& key, const std::string& network, bool subscriber,
                                             Clock::time_point now) {
    auto it = sources_.find(key);
    if (it != sources_.end()) return &it->second;
    if (sources_.size() >= maxSources_) prune(now);
    if (sources_.size() >= maxSources_) return nullptr;
    const double rate = subscriber ? rates_.networkFailures : rates_.failures;
    const double burst = subscriber ? rates_.networkFailureBurst : rates_.failureBurst;
    Standing s{network, subscriber, TokenBucket(rate, burst, now), TokenBucket(rates_.checks, rates_.checkBurst, now),
               TokenBucket(rates_.turns, rates_.turnBurst, now), 0, now};
    return &sources_.emplace(key, std::move(s)).first->second;
}

AddressBars::Failed AddressBars::repeat(Standing* s, const std::string& key, Clock::time_point now,
                                        bool subscriber) {
    // Failures while barred keep the bucket empty, so that what fails again right after its
    // bar is barred again at once.
    if (s) {
        s->failures.tryTake(now);
        ++s->unsaid;
    }
    return {bars_.repeat(key, now), false, subscriber};
}

AddressBars::Failed AddressBars::fail(const Origin& origin, Clock::time_point now, bool last) {
    // A barred subscriber network holds each of its sources: their failures are its repeats,
    // and a fresh /64 costs nothing to keep.
    if (!origin.subscriber.empty() && barred(origin.subscriber, now)) {
        return repeat(standing(origin.subscriber, origin.network, true, now), origin.subscriber, now, true);
    }
    Standing* s = standing(origin.source, origin.network, false, now);
    // With no room to count it, the failure closes its connection all the same, but nothing is
    // kept of it: what is kept stays bounded.
    if (!s) return {base_, false};
    if (barred(origin.source, now)) return repeat(s, origin.source, now, false);
    // Otherwise its failures are counted in a bucket, and the one that finds it empty bars it;
    // its subscriber network counts them too, and bars all its sources when its own is empty.
    const bool counted = s->failures.tryTake(now);
    if (const Failed wide = failNetwork(origin, now); wide.bar.count() > 0) return wide;
    if (!last && counted) return {};
    return {bars_.repeat(origin.source, now), true};
}

AddressBars::Failed AddressBars::failNetwork(const Origin& origin, Clock::time_point now) {
    if (origin.subscriber.empty() || rates_.networkFailureBurst <= 0) return {};
    Standing* n = standing(origin.subscriber, origin.network, true, now);
    if (!n || n->failures.tryTake(now)) return {};
    return {bars_.repeat(origin.subscriber, now), true, true};
}

std::string AddressBars::barredAs(const Origin& origin, Clock::time_point now) const {
    // A network is barred only for its subscriber's failures (an IPv6 /48), or for its
    // connections that held slots in silence (an IPv4 /24 too).
    const std::string& wide = origin.subscriber.empty() ? origin.network : origin.subscriber;
    if (barred(wide, now)) return wide;
    return barred(origin.source, now) ? origin.source : std::string();
}

Millis AddressBars::left(const std::string& key, Clock::time_point now) const { return bars_.left(key, now); }

bool AddressBars::takeCheck(const std::string& key, Clock::time_point now) {
    // A barred source with no room to be tracked gets none: its cost stays bounded.
    auto it = sources_.find(key);
    return it != sources_.end() && it->second.checks.tryTake(now);
}

bool AddressBars::takeTurn(const std::string& key, Clock::time_point now) {
    if (!barred(key, now)) return true;
    auto it = sources_.find(key);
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
