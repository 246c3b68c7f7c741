#pragma once
// Where the program's log lines go: standard error, each line with the UTC time in front,
// unless standard error is the journal's stream, which stamps each line itself.

#include <chrono>
#include <functional>
#include <string>

namespace server {

/// The time `t` in UTC, as "2026-12-15T06:01:02Z".
std::string utcTime(std::chrono::system_clock::time_point t);
/// True when standard error is the journal's stream: JOURNAL_STREAM names its device and
/// inode ("DEVICE:INODE"), as the service manager sets it.
bool stderrIsJournal();
/// A writer of log lines to standard error: "TIME xalvor-network: LINE", without the time
/// for the journal (decided once, here).
std::function<void(const std::string&)> stderrLog();

}  // namespace server
