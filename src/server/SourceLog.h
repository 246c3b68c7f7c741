#pragma once
// Log lines about one source of clients, kept to a bounded number: the first line of each kind
// from a source is written, the next ones within the interval are only counted, and when the
// interval ends one line says how many there were. A source that keeps at it writes one line
// of each kind per interval, however fast it goes. The service's sources here are networks
// (an IPv4 /24, an IPv6 /48), so fresh addresses of one network are no fresh sources.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

/// Per-source, per-kind summaries of log lines.
class SourceLog {
public:
    using Clock = std::chrono::steady_clock;
    /// `interval` 0 writes every line. Past `maxKeys` sources and kinds tracked at once, new
    /// ones are counted together under "other networks".
    SourceLog(std::chrono::milliseconds interval, std::size_t maxKeys);
    /// True when a line of `kind` about `source` is to be written now; false when it is only
    /// counted for the summary.
    bool admit(const std::string& source, std::string_view kind, Clock::time_point now);
    /// Writes the summaries of the intervals that ended by `now`, through `write`.
    void flush(Clock::time_point now, const std::function<void(const std::string&)>& write);
    /// Sources and kinds tracked now.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Clock::time_point until;
        std::size_t counted = 0;
    };
    std::chrono::milliseconds interval_;
    std::size_t maxKeys_;
    std::unordered_map<std::string, Entry> entries_;  // source '\n' kind
    Clock::time_point nextFlush_{};
};

}  // namespace server
