#pragma once
// A cap on the lines the service writes about its clients in a minute, whatever their
// networks: past it, lines are only counted, and when the minute ends one line says how many
// were left out. However many networks a flood comes from, the log grows by at most the cap
// (and that one line) a minute.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace server {

/// Lines written per window, the rest counted.
class LogBudget {
public:
    using Clock = std::chrono::steady_clock;
    /// `lines` 0 writes every line.
    LogBudget(std::size_t lines, std::chrono::milliseconds window);
    /// True when a line may be written now; false when it is only counted.
    bool admit(Clock::time_point now);
    /// When the window ended by `now`, writes through `write` how many lines were left out in
    /// it (if any), and the next window begins.
    void flush(Clock::time_point now, const std::function<void(const std::string&)>& write);

private:
    std::size_t lines_;
    std::chrono::milliseconds window_;
    std::size_t written_ = 0, leftOut_ = 0;
    Clock::time_point end_{};
    bool started_ = false;
};

}  // namespace server
