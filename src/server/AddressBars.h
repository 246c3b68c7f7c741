#pragma once
// Failures of clients that never signed in, counted per source (an address, an IPv6 /64)
// across its connections, and the bars they earn: a source that fails too often in a short
// time is barred, longer each time it fails again. A bar keeps no proven key out: a barred
// source's connections still sign in, but each failure closes its connection at once, and
// the costly work a barred source may ask for comes from small buckets of its own: its
// connections start (with their welcome or TLS handshake) in turns, and so do its signature
// checks.

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/Cooldowns.h"
#include "server/TokenBucket.h"

namespace server {

/// Failures and bars per source.
class AddressBars {
public:
    /// Bars last `base`, doubled for each repeat up to `ceiling`; repeats are forgotten after
    /// `memory` without one. At most `maxSources` sources are tracked at once (a source is, until
    /// its repeats are forgotten): past that, a failure of a new source closes its connection at
    /// once, as a barred source's does, but is not kept.
    AddressBars(FailureRates rates, Millis base, Millis ceiling, Millis memory, std::size_t maxSources);

    /// What a failure did to its source.
    struct Failed {
        Millis bar{0};       // the source's bar from now; zero when it is not barred
        bool fresh = false;  // this failure barred a source that was not barred
    };
    /// A failure of a connection from `source` (of `network`) that never signed in; `last`: the
    /// connection's own failures are at their limit, which bars its source whatever the count.
    Failed fail(const std::string& source, const std::string& network, Clock::time_point now, bool last = false);
    /// Time left on the bar of `source`; zero when it is not barred.
    Millis left(const std::string& source, Clock::time_point now) const;
    /// Takes a signature check for barred `source`; false when its bucket is empty now.
    bool takeCheck(const std::string& source, Clock::time_point now);
    /// Takes a turn for a connection of `source` to start; true when it is not barred or its
    /// bucket has one.
    bool takeTurn(const std::string& source, Clock::time_point now);

    /// Failures of a barred source since its last line.
    struct Unsaid {
        std::string source, network;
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
    /// Sources tracked now.
    std::size_t size() const { return sources_.size(); }

private:
    struct Standing {
        std::string network;
        TokenBucket failures, checks, turns;
        std::size_t unsaid = 0;     // failures while barred, not yet in the log
        Clock::time_point said{};   // when its last line was written
    };
    Standing* standing(const std::string& source, const std::string& network, Clock::time_point now);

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
        say(Unsaid{source, s.network, s.unsaid, now - s.said, bars_.left(source, now)});
        s.unsaid = 0;
        s.said = now;
    }
}

}  // namespace server
