#pragma once
// Where a connection comes from, as the per-address limits count it, and token buckets kept
// per source.

#include <asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/TokenBucket.h"

namespace server {

/// The key of `address` for per-address limits: an IPv4 address (also when it comes mapped
/// into IPv6) as itself, an IPv6 address by its /64 network, since one subscriber is
/// commonly handed a whole /64 and could otherwise pick a fresh address per connection.
std::string sourceKey(const asio::ip::address& address);

/// One bucket per source and one for the whole service: an action passes when both have a
/// token. Sources whose bucket is full again are forgotten, and no more than `maxSources`
/// are tracked at once (past it, a new source waits for room).
class SourceBuckets {
public:
    SourceBuckets(BucketRates rates, std::size_t maxSources, TokenBucket::Clock::time_point now);
    /// Empty when `source` may act now, else why not.
    std::string check(const std::string& source, TokenBucket::Clock::time_point now);
    /// Counts one action of `source`.
    void take(const std::string& source, TokenBucket::Clock::time_point now);
    /// Gives back the token of an action of `source` that was counted but did not happen.
    void giveBack(const std::string& source, TokenBucket::Clock::time_point now);
    /// Forgets the sources whose bucket is full.
    void prune(TokenBucket::Clock::time_point now);

private:
    BucketRates rates_;
    std::size_t maxSources_;
    TokenBucket total_;
    std::unordered_map<std::string, TokenBucket> sources_;
};

}  // namespace server
