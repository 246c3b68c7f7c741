#pragma once

#include <string>
#include <vector>

namespace platform {

/// The log of things that happened since it was last taken: "posted:NAME", "sound:NAME",
/// "timer:NAME", "open:ADDRESS". The headless dump shows and empties it.
class EventLog {
public:
    /// The application's log.
    static EventLog& instance();
    /// Appends an event (oldest events are dropped beyond a large cap, for long window runs).
    void record(std::string event);
    /// Returns every event in order and empties the log.
    std::vector<std::string> takeAll();
    /// The events so far, without emptying.
    const std::vector<std::string>& events() const { return events_; }
    /// Empties the log.
    void clear() { events_.clear(); }

private:
    std::vector<std::string> events_;
};

}  // namespace platform
