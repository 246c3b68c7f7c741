#include "platform/core/Events.h"

namespace platform {

namespace {
// A windowed game never takes the log; keep it bounded.
constexpr std::size_t kMaxEvents = 100000;
}

EventLog& EventLog::instance() {
    static EventLog log;
    return log;
}

void EventLog::record(std::string event) {
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back(std::move(event));
}

std::vector<std::string> EventLog::takeAll() {
    std::vector<std::string> out;
    out.swap(events_);
    return out;
}

}  // namespace platform
