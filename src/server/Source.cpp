/*
 * Turns a peer address into the keys that the per-address limits count by, and keeps the token
 * buckets those keys draw on. check() only asks, in a fixed order: source, then network when
 * network rates are set, then the whole service, then the reserve. It returns the reason from the
 * first that refuses. take() then counts the action in each, creating a key's bucket on its first
 * take, and giveBack() undoes one. prune() drops buckets that have filled up again, and check()
 * runs it only when a new key finds its kind at maxSources.
 */
#include "server/Source.h"

#include <algorithm>
#include <array>

namespace server {

namespace {

// `address` as IPv6 with all but its first `bits` (a multiple of 8) cleared, as "net/bits".
std::string v6Network(const asio::ip::address_v6& address, std::size_t bits) {
    // Only the first bits/8 bytes are copied and the rest of `network` stays zero, so 64 keeps
    // eight bytes and every address of one /64 gives the same text.
    const auto bytes = address.to_bytes();
    std::array<unsigned char, 16> network{};
    std::copy_n(bytes.begin(), bits / 8, network.begin());
    return asio::ip::address_v6(network).to_string() + "/" + std::to_string(bits);
}

// A v4-mapped address (::ffff:a.b.c.d), as a dual-stack socket reports an IPv4 peer, is turned
// back into IPv4 so that it keys the same as the plain address.
asio::ip::address unmapped(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

}  // namespace

std::string sourceKey(const asio::ip::address& address) {
    const auto a = unmapped(address);
    return a.is_v4() ? a.to_string() : v6Network(a.to_v6(), 64);
}

std::string networkKey(const asio::ip::address& address) {
    const auto a = unmapped(address);
    if (a.is_v6()) return v6Network(a.to_v6(), 48);
    auto bytes = a.to_v4().to_bytes();
    bytes[3] = 0;
    return asio::ip::address_v4(bytes).to_string() + "/24";
}

std::string subscriberKey(const asio::ip::address& address) {
    const auto a = unmapped(address);
    return a.is_v6() ? v6Network(a.to_v6(), 48) : std::string();
}

// The recent counts are given maxSources only when a reserve is set; without one, take() and
// giveBack() never add to them.
SourceBuckets::SourceBuckets(BucketRates rates, std::size_t maxSources, TokenBucket::Clock::time_point now)
    : maxSources_(maxSources), total_(rates.total, rates.totalBurst, now),
      sources_{rates.perSource, rates.sourceBurst, {}},
      networks_{rates.perNetwork, rates.networkBurst, {}}, reserve_(rates.networkReserve),
      recent_(rates.recentHalfLife, reserve_ > 0 ? maxSources : 0) {}

std::string SourceBuckets::check(Keyed& keyed, const std::string& key,
                                 TokenBucket::Clock::time_point now, const char* busy) {
    auto it = keyed.buckets.find(key);
    // A key with no bucket yet passes while there is room, and take() makes its bucket. At the
    // cap, one prune() may free room before the key is turned away.
    if (it == keyed.buckets.end()) {
        if (keyed.buckets.size() < maxSources_) return "";
        prune(now);
        const bool room = keyed.buckets.size() < maxSources_;
        return room ? "" : "too many at once on the service; try again later";
    }
    return it->second.ready(now) ? "" : busy;
}

std::string SourceBuckets::check(const std::string& source, TokenBucket::Clock::time_point now,
                                 const std::string& network) {
    std::string why = check(sources_, source, now, "too many from this address; try again later");
    if (why.empty() && networks()) {
        why = check(networks_, network, now, "too many from this network; try again later");
    }
    // The service bucket and the reserve are asked only after the per-key buckets pass, so the
    // reason given is the narrowest one that applies.
    if (why.empty() && !total_.ready(now)) why = "too many on the service; try again later";
    if (why.empty() && heldBack(network, now)) why = kHeldBack;
    return why;
}

bool SourceBuckets::heldBack(const std::string& network, TokenBucket::Clock::time_point now) {
    if (reserve_ <= 0) return false;
    const double left = total_.left(now);
    if (left >= reserve_) return false;
    // The threshold scales with the network's recent count against the largest. With reserve 10
    // and largest 20, a network at 10 is held once 5 or fewer tokens are left, one at 4 only at 2
    // or fewer, and one at 0 only when none are left. Dividing by at least the reserve keeps the
    // threshold at or under it.
    return left <= reserve_ * recent_.count(network, now) / std::max(reserve_, recent_.largest(now));
}

void SourceBuckets::take(Keyed& keyed, const std::string& key, TokenBucket::Clock::time_point now) {
    auto it = keyed.buckets.find(key);
    if (it == keyed.buckets.end()) {
        // The bucket is made on the first counted action, not by check().
        it = keyed.buckets.emplace(key, TokenBucket(keyed.rate, keyed.burst, now)).first;
    }
    it->second.take(now);
}

void SourceBuckets::take(const std::string& source, TokenBucket::Clock::time_point now,
                         const std::string& network) {
    take(sources_, source, now);
    if (networks()) take(networks_, network, now);
    total_.take(now);
    if (reserve_ > 0) recent_.add(network, now);
}

void SourceBuckets::giveBack(const std::string& source, TokenBucket::Clock::time_point now,
                             const std::string& network) {
    // A key pruned since its take has no bucket and is skipped. The service bucket still gets its
    // token, and the recent count drops by one.
    if (auto it = sources_.buckets.find(source); it != sources_.buckets.end()) it->second.giveBack(now);
    if (networks()) {
        if (auto it = networks_.buckets.find(network); it != networks_.buckets.end()) it->second.giveBack(now);
    }
    total_.giveBack(now);
    if (reserve_ > 0) recent_.add(network, now, -1);
}

void SourceBuckets::prune(TokenBucket::Clock::time_point now) {
    for (Keyed* keyed : {&sources_, &networks_}) {
        auto& buckets = keyed->buckets;
        for (auto it = buckets.begin(); it != buckets.end();) {
            // erase returns the next iterator, so the loop advances either way without touching an
            // erased one.
            it = it->second.full(now) ? buckets.erase(it) : std::next(it);
        }
    }
    recent_.prune(now);
}

}  // namespace server
