#include "server/LogBudget.h"

namespace server {

LogBudget::LogBudget(std::size_t lines, std::chrono::milliseconds window)
    : lines_(lines), window_(window) {}

bool LogBudget::admit(Clock::time_point now) {
    if (lines_ == 0) return true;
    // A window begins with its first line, once the count of the last one's lines left out
    // has been written.
    if (!started_ || (now >= end_ && leftOut_ == 0)) {
        started_ = true;
        written_ = 0;
        end_ = now + window_;
    }
    if (written_ < lines_) {
        ++written_;
        return true;
    }
    ++leftOut_;
    return false;
}

void LogBudget::flush(Clock::time_point now, const std::function<void(const std::string&)>& write) {
    if (!started_ || now < end_) return;
    started_ = false;
    if (leftOut_ == 0) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window_).count();
    write(std::to_string(leftOut_) + " log lines left out in the last " + std::to_string(seconds) +
          " s (at most " + std::to_string(lines_) + " are written in that time)");
    leftOut_ = 0;
}

}  // namespace server
