/*
 * Counts the log lines written in each window and summarises the rest. `admit` starts a window
 * with its first line and decides whether each line is written. `flush` ends the window and writes
 * a single summary line. Because `admit` starts a new window only after `leftOut_` has been reset,
 * `flush` must run for the counting to move on once lines have been left out.
 */
#include "server/LogBudget.h"

#include <algorithm>
#include <vector>

namespace server {

namespace {
// Networks told apart per kind of line left out; past it the count says "at least".
constexpr std::size_t kNetworksCounted = 65'536;
}  // namespace

// Rounds up, so 200 ms gives "1" and 60.5 s gives "61"; a zero duration still gives "1".
std::string secondsText(std::chrono::steady_clock::duration d) {
    const auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
    return std::to_string(std::max<long long>(s, 1));
}

LogBudget::LogBudget(std::size_t lines, std::chrono::milliseconds window) : lines_(lines), window_(window) {}

bool LogBudget::admit(Clock::time_point now, std::string_view kind, const std::string& network) {
    if (lines_ == 0) return true;
    // A window begins with its first line, once the count of the last one's lines left out
    // has been written.
    if (!started_ || (now >= end_ && leftOut_ == 0)) {
        started_ = true;
        written_ = bars_ = 0;
        begin_ = now;
        end_ = now + window_;
    }
    // Bars are never refused, but they are counted in `bars_`, which shrinks the room left for
    // ordinary lines.
    if (kind.starts_with(kBarredKind)) {
        ++bars_;
        return true;
    }
    // With `lines_` at 10, `anyLines` is 8. After 3 bars, ordinary lines stop at 5 written, while
    // errors may go on until `written_` reaches 10.
    if (kind.starts_with(kErrorKind) ? written_ < lines_ : written_ + bars_ < anyLines(lines_)) {
        ++written_;
        return true;
    }
    ++leftOut_;
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), LeftOut{}).first;
    ++it->second.lines;
    // The count of lines keeps growing past the cap, but the set of networks does not.
    if (it->second.networks.size() < kNetworksCounted) it->second.networks.insert(network);
    return false;
}

void LogBudget::flush(Clock::time_point now, const std::function<void(const std::string&)>& write, bool all) {
    // Clearing `started_` here lets the next `admit` begin a fresh window.
    if (!started_ || (now < end_ && !all)) return;
    started_ = false;
    if (leftOut_ == 0) return;
    // The kinds most left out first.
    std::vector<std::pair<const std::string*, const LeftOut*>> order;
    for (const auto& [kind, out] : kinds_) order.emplace_back(&kind, &out);
    // A stable sort keeps the map's alphabetical order among kinds with equal counts.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->lines > b.second->lines; });
    std::string line = std::to_string(leftOut_) + " log lines left out in the last " +
                       secondsText(all ? now - begin_ : Clock::duration(window_)) + " s (at most " +
                       std::to_string(lines_) + " besides bars are written in that time): ";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [kind, out] = order[i];
        const std::size_t networks = out->networks.size();
        line += (i ? ", " : "") + std::to_string(out->lines) + " \"" + *kind + "\" from " +
                (networks >= kNetworksCounted ? "at least " : "") + std::to_string(networks) +
                (networks == 1 ? " network" : " networks");
    }
    write(line);
    leftOut_ = 0;
    kinds_.clear();
}

}  // namespace server
