#pragma once
// The reminder schedule as a systemd user timer: xalvor-reminder.timer fires at each
// reminder's time and starts xalvor-reminder.service, which runs `xalvor --remind`.

#include "platform/system/LocalNotifications.h"

#include <string>
#include <vector>

namespace platform {

/// Writes, enables and removes the reminder's systemd user units.
class UserTimer {
public:
    /// Where the units go and what runs them.
    struct Settings {
        std::vector<std::string> command;  ///< the service's command line; [0] an absolute path
        std::string unitFolder;            ///< "" = $XDG_CONFIG_HOME/systemd/user (~/.config/...)
        std::string systemctl = "systemctl";
    };
    /// The unit file names.
    static constexpr const char* kTimer = "xalvor-reminder.timer";
    static constexpr const char* kService = "xalvor-reminder.service";

    /// The OnCalendar= expression of a reminder, in local time: "*-*-* 14:05:00" for a
    /// daily one, a full date for one that does not repeat.
    static std::string calendar(const LocalNotification& n);
    /// One word of an ExecStart= line, quoted so systemd passes it through unchanged;
    /// "" when it cannot be written (control characters).
    static std::string quote(const std::string& word);
    /// The texts of the timer and service units for a non-empty schedule ("" when the
    /// command cannot be written). The service runs only while its program is there.
    static std::string timerUnit(const std::vector<LocalNotification>& schedule);
    static std::string serviceUnit(const std::vector<std::string>& command);
    /// The folder of the user's own units.
    static std::string defaultUnitFolder();

    /// True when the player turned the timer in `folder` off: masked (its unit a link, to
    /// /dev/null), or disabled (its unit there without the link `enable` makes).
    static bool turnedOff(const std::string& folder);

    /// Makes the units match the schedule: writes and enables them (restarting the timer
    /// so new times count), or disables and removes them when the schedule is empty. A timer
    /// the player turned off is left exactly as it is; units whose enabling failed are removed
    /// again, so that they never read as turned off. False with `error` set when a file could
    /// not be written or systemctl failed.
    static bool apply(const std::vector<LocalNotification>& schedule, const Settings& settings, std::string& error);
};

/// Runs a program with arguments (no shell), its output discarded; its exit status, or -1
/// when it could not be started.
int runProgram(const std::vector<std::string>& argv);

}  // namespace platform
