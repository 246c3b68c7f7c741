#pragma once
// Where a connection comes from, as the per-address limits count it, and token buckets kept
// per source.

#include <asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/RecentCounts.h"
#include "server/TokenBucket.h"

namespace server {

/// The key of `address` for per-address limits: an IPv4 address (also when it comes mapped
/// into IPv6) as itself, an IPv6 address by its /64 network, since one subscriber is
/// commonly handed a whole /64 and could otherwise pick a fresh address per connection.
std::string sourceKey(const asio::ip::address& address);

/// The key of the wider network of `address`, which one operator commonly holds whole: an
/// IPv4 address by its /24, an IPv6 address by its /48.
std::string networkKey(const asio::ip::address& address);

/// The network of `address` that one subscriber commonly holds whole, whose sources' failures
/// are also counted together: an IPv6 address's /48; empty for an IPv4 address, whose /24
/// holds many subscribers.
std::string subscriberKey(const asio::ip::address& address);

/// One bucket per source, one per wider network when its rates say so, and one for the whole
/// service: an action passes when each has a token, so that no source, and no network of
/// many sources, takes the whole service's rate. With a network reserve, the last tokens of
/// the service's bucket are shared out: the networks that took the most lately wait first, so
/// that a few networks cannot take them all. Keys whose bucket is full again are forgotten,
/// and no more than `maxSources` of each kind are tracked at once (past it, a new one waits
/// for room; a network's recent count makes room for a new one).
class SourceBuckets {
public:
    /// Why a network is held back by the reserve, as check() says it.
    static constexpr const char* kHeldBack =
        "too many lately from this network while the service is short; try again later";
    SourceBuckets(BucketRates rates, std::size_t maxSources, TokenBucket::Clock::time_point now);
    /// Empty when `source` (of `network`) may act now, else why not.
    std::string check(const std::string& source, TokenBucket::Clock::time_point now,
                      const std::string& network = {});
    /// Counts one action of `source` (of `network`).
    void take(const std::string& source, TokenBucket::Clock::time_point now,
              const std::string& network = {});
    /// Gives back the token of an action of `source` (of `network`) that was counted but did
    /// not happen.
    void giveBack(const std::string& source, TokenBucket::Clock::time_point now,
                  const std::string& network = {});
    /// Forgets the sources and networks whose bucket is full, and the networks that took
    /// next to nothing lately.
    void prune(TokenBucket::Clock::time_point now);
    /// What `network` took lately, as the reserve counts it (a count halving every half-life).
    double recent(const std::string& network, TokenBucket::Clock::time_point now) const {
        return recent_.count(network, now);
    }
    /// Tokens left in the service's bucket.
    double left(TokenBucket::Clock::time_point now) { return total_.left(now); }

private:
    // Buckets of one kind of key, each `rate` tokens a second up to `burst`.
    struct Keyed {
        double rate = 0, burst = 0;
        std::unordered_map<std::string, TokenBucket> buckets;
    };
    // Empty when `key` may act, else `busy`; a key not tracked yet needs room to be.
    std::string check(Keyed& keyed, const std::string& key, TokenBucket::Clock::time_point now,
                      const char* busy);
    static void take(Keyed& keyed, const std::string& key, TokenBucket::Clock::time_point now);
    bool networks() const { return networks_.burst > 0; }
    // True when the reserve holds `network` back: fewer tokens left than the reserve, and no
    // more than the network took lately.
    bool heldBack(const std::string& network, TokenBucket::Clock::time_point now);

    std::size_t maxSources_;
    TokenBucket total_;
    Keyed sources_, networks_;
    double reserve_;
    RecentCounts recent_;
};

}  // namespace server
