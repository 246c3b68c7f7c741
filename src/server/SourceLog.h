#pragma once
// Log lines about one source of clients, kept to a bounded number: the first line of each kind
// from a source in an interval is written, the next ones are only counted, and when the
// interval ends the counts are said: one line for a kind that one source repeated, one line
// for a kind that several did (how many sources, how many lines, the busiest). A source that
// keeps at it writes one line of each kind per interval, however fast it goes, and a flood
// from many sources doing one thing writes one line per interval, not one per source. The
// service's sources here are networks (an IPv4 /24, an IPv6 /48), so fresh addresses of one
// network are no fresh sources.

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
    /// Writes the summaries through `write` when the interval ended by `now`, or at once when
    /// `all` (the service stops).
    void flush(Clock::time_point now, const std::function<void(const std::string&)>& write, bool all = false);
    /// Sources and kinds tracked now.
    std::size_t size() const { return entries_.size(); }

private:
    std::chrono::milliseconds interval_;
    std::size_t maxKeys_;
    // source '\n' kind -> lines counted in this interval. An entry stays one interval after
    // its summary, so that a source that goes on is summed up again, not written again.
    std::unordered_map<std::string, std::size_t> entries_;
    Clock::time_point begin_{}, end_{};
};

}  // namespace server
