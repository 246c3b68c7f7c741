#pragma once
// Failures of clients that never signed in, counted per source (an address, an IPv6 /64)
// across its connections, and the bars they earn: a source that fails too often in a short
// time is barred, longer each time it fails again. The sources of one subscriber's network
// (an IPv6 /48, which one subscriber commonly holds whole) are counted together as well, with
// room for the few /64s a household or an office uses: a client that takes a fresh /64 for
// each connection bars its whole /48 in the same way. A bar keeps no proven key out: a barred
// source's connections still sign in, but each failure closes its connection at once, and
// the costly work a barred source (or subscriber network) may ask for comes from small
// buckets of its own: its connections start (with their welcome or TLS handshake) in turns,
// and so do its signature checks.

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/Cooldowns.h"
#include "server/TokenBucket.h"

namespace server {

/// Failures and bars per source and per subscriber network.
class AddressBars {
public:
    /// Where a connection comes from, as bars count it.
    struct Origin {
        const std::string& source;      // its address, or IPv6 /64
        const std::string& network;     // its wider network, as the log names it
        const std::string& subscriber;  // its IPv6 /48; empty for IPv4, whose /24 is many subscribers'
    };

    /// Bars last `base`, doubled for each repeat up to `ceiling`; repeats are forgotten after
    /// `memory` without one. At most `maxSources` sources and subscriber networks are tracked
    /// at once (one is, until its repeats are forgotten): past that, a failure of a new source
    /// closes its connection at once, as a barred source's does, but is not kept.
    AddressBars(FailureRates rates, Millis base, Millis ceiling, Millis memory, std::size_t maxSources);

    /// What a failure did to its source.
    struct Failed {
        Millis bar{0};         // the bar from now; zero when it is not barred
        bool fresh = false;    // this failure barred a source (or network) that was not barred
        bool network = false;  // the bar is its subscriber network's
    };
    /// A failure of a connection from `origin` that never signed in; `last`: the connection's
    /// own failures are at their limit, which bars its source whatever the count.
    Failed fail(const Origin& origin, Clock::time_point now, bool last = false);
    /// The key whose bar holds `origin` now: its subscriber network when that is barred, else
    /// its source when that is; empty when neither is. Turns and checks are taken by this key.
    std::string barredAs(const Origin& origin, Clock::time_point now) const;
    /// Time left on the bar of `key` (a source or a subscriber network); zero when none.
    Millis left(const std::string& key, Clock::time_point now) const;
    /// Takes a signature check for barred `key`; false when its bucket is empty now.
    bool takeCheck(const std::string& key, Clock::time_point now);
    /// Takes a turn for a connection held by `key` to start; true when `key` is not barred or
    /// its bucket has one.
    bool takeTurn(const std::string& key, Clock::time_point now);

    /// Failures of a barred source (or network) since its last line.
    struct Unsaid {
        std::string source, network;
        bool subscriber = false;  // `source` is a subscriber network
        std::size_t failures = 0;
        Clock::duration over{};  // since its last line
        Millis left{0};
    };
    /// Calls `say` for each barred source with failures not yet said whose last line is at
    /// least `interval` old, and counts them as said.
    template <class F>
    void sayFailures(Clock::time_point now, Millis interval, F say);
    /// Forgets the sources whose repeats are forgotten and whose failure bucket is full again.
    void prune(Clock::time_point now);
    /// Sources and subscriber networks tracked now.
    std::size_t size() const { return sources_.size(); }

private:
    struct Standing {
        std::string network;
        bool subscriber = false;
        TokenBucket failures, checks, turns;
        std::size_t unsaid = 0;     // failures while barred, not yet in the log
        Clock::time_point said{};   // when its last line was written
    };
    Standing* standing(const std::string& key, const std::string& network, bool subscriber, Clock::time_point now);
    bool barred(const std::string& key, Clock::time_point now) const { return bars_.left(key, now).count() > 0; }
    // A failure of a source that was not barred, counted against its subscriber network too.
    Failed failNetwork(const Origin& origin, Clock::time_point now);
    // A failure while `key` is barred: its bar grows.
    Failed repeat(Standing* s, const std::string& key, Clock::time_point now, bool subscriber);

    FailureRates rates_;
    Millis base_;
    GrowingWaits bars_;  // of tracked sources only
    std::size_t maxSources_;
    std::unordered_map<std::string, Standing> sources_;
};

template <class F>
void AddressBars::sayFailures(Clock::time_point now, Millis interval, F say) {
    for (auto& [source, s] : sources_) {
        if (s.unsaid == 0 || now - s.said < interval) continue;
        say(Unsaid{source, s.network, s.subscriber, s.unsaid, now - s.said, bars_.left(source, now)});
        s.unsaid = 0;
        s.said = now;
    }
}

}  // namespace server
