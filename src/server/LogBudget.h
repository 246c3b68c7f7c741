#pragma once
// A cap on the lines the service writes about its clients in a minute, whatever their
// networks: past it, lines are only counted, and when the minute ends one line says how many
// were left out, of which kinds and from how many networks. A bar (a client barred for its
// strikes, and what a barred source goes on doing, summed) is always written, however many
// come at once: an intrusion-ban tool reads them, and a source is barred again only once its
// bar is over, so they are bounded by the sources barred. Bars take room from the other lines, so that a
// flood of them leaves the rest summed; a fifth of the cap is kept for storage errors, which
// bars and other lines cannot spend. However many networks a flood comes from, the log grows
// by at most the cap, the bars and that one line a minute.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace server {

/// The kind of the line that says a client was closed and barred for its strikes. A line
/// whose kind begins with it is a bar: it is always written.
inline constexpr std::string_view kBarredKind = "too many failed or malformed requests";
/// The kinds of storage errors begin with this; they take the share of the budget other lines
/// cannot.
inline constexpr std::string_view kErrorKind = "error";
/// `d` in whole seconds, rounded up and at least 1, as the log's lines say it.
std::string secondsText(std::chrono::steady_clock::duration d);

/// Lines written per window, the rest counted by kind.
class LogBudget {
public:
    using Clock = std::chrono::steady_clock;
    /// `lines` 0 writes every line.
    LogBudget(std::size_t lines, std::chrono::milliseconds window);
    /// Of `lines` a window, how many any line and the bars together may take; the rest only
    /// storage errors.
    static std::size_t anyLines(std::size_t lines) { return lines - lines / 5; }
    /// True when a line of `kind` about `network` may be written now (a bar always is); false
    /// when it is only counted.
    bool admit(Clock::time_point now, std::string_view kind, const std::string& network);
    /// When the window ended by `now` (or at once when `all`, as the service stops), writes
    /// through `write` how many lines were left out in it (if any), and the next window begins.
    void flush(Clock::time_point now, const std::function<void(const std::string&)>& write, bool all = false);

private:
    struct LeftOut {
        std::size_t lines = 0;
        std::unordered_set<std::string> networks;  // at most kNetworksCounted
    };
    std::size_t lines_;
    std::chrono::milliseconds window_;
    std::size_t written_ = 0, bars_ = 0, leftOut_ = 0;  // in this window
    std::map<std::string, LeftOut, std::less<>> kinds_;
    Clock::time_point begin_{}, end_{};
    bool started_ = false;
};

}  // namespace server
