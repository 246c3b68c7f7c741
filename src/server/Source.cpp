#include "server/Source.h"

#include <algorithm>
#include <array>

namespace server {

std::string sourceKey(const asio::ip::address& address) {
    if (address.is_v4()) return address.to_string();
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    const auto bytes = v6.to_bytes();
    std::array<unsigned char, 16> network{};
    std::copy_n(bytes.begin(), 8, network.begin());
    return asio::ip::address_v6(network).to_string() + "/64";
}

SourceBuckets::SourceBuckets(BucketRates rates, std::size_t maxSources, TokenBucket::Clock::time_point now)
    : rates_(rates), maxSources_(maxSources), total_(rates.total, rates.totalBurst, now) {}

std::string SourceBuckets::check(const std::string& source, TokenBucket::Clock::time_point now) {
    auto it = sources_.find(source);
    if (it == sources_.end() && sources_.size() >= maxSources_) {
        prune(now);
        if (sources_.size() >= maxSources_) return "too many at once on the service; try again later";
    }
    if (it != sources_.end() && !it->second.ready(now)) return "too many from this address; try again later";
    if (!total_.ready(now)) return "too many on the service; try again later";
    return "";
}

void SourceBuckets::take(const std::string& source, TokenBucket::Clock::time_point now) {
    auto it = sources_.find(source);
    if (it == sources_.end()) {
        it = sources_.emplace(source, TokenBucket(rates_.perSource, rates_.sourceBurst, now)).first;
    }
    it->second.take(now);
    total_.take(now);
}

void SourceBuckets::giveBack(const std::string& source, TokenBucket::Clock::time_point now) {
    if (auto it = sources_.find(source); it != sources_.end()) it->second.giveBack(now);
    total_.giveBack(now);
}

void SourceBuckets::prune(TokenBucket::Clock::time_point now) {
    for (auto it = sources_.begin(); it != sources_.end();) {
        it = it->second.full(now) ? sources_.erase(it) : std::next(it);
    }
}

}  // namespace server
