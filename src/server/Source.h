#pragma once
// Where a connection comes from, as the per-address limits count it, and the token buckets
// those limits are made of.

#include <asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace server {

/// The key of `address` for per-address limits: an IPv4 address (also when it comes mapped
/// into IPv6) as itself, an IPv6 address by its /64 network, since one subscriber is
/// commonly handed a whole /64 and could otherwise pick a fresh address per connection.
std::string sourceKey(const asio::ip::address& address);

/// A token bucket: `rate` tokens a second up to `burst`; it starts full.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;
    TokenBucket(double rate, double burst, Clock::time_point now)
        : rate_(rate), burst_(burst), tokens_(burst), refilled_(now) {}
    /// True when a token is there now (without taking it).
    bool ready(Clock::time_point now);
    /// Takes one token; the bucket may go into debt when a token was spent by a request that
    /// was already under way.
    void take(Clock::time_point now);
    /// True when the bucket is full again (and so need not be kept).
    bool full(Clock::time_point now);

private:
    void refill(Clock::time_point now);
    double rate_, burst_, tokens_;
    Clock::time_point refilled_;
};

/// One bucket per source and one for the whole service: an action passes when both have a
/// token. Sources whose bucket is full again are forgotten, and no more than `maxSources`
/// are tracked at once (past it, a new source waits for room).
class SourceBuckets {
public:
    struct Rates {
        double perSource, sourceBurst, total, totalBurst;
    };
    SourceBuckets(Rates rates, std::size_t maxSources, TokenBucket::Clock::time_point now);
    /// Empty when `source` may act now, else why not.
    std::string check(const std::string& source, TokenBucket::Clock::time_point now);
    /// Counts one action of `source`.
    void take(const std::string& source, TokenBucket::Clock::time_point now);
    /// Forgets the sources whose bucket is full.
    void prune(TokenBucket::Clock::time_point now);

private:
    Rates rates_;
    std::size_t maxSources_;
    TokenBucket total_;
    std::unordered_map<std::string, TokenBucket> sources_;
};

}  // namespace server
