/*
 * Shows the reminders that are due when the timer runs. remindFolder chooses the data folder and
 * checks that it exists, then makes it current. remindNow then reads that folder's schedule and
 * keeps the highest badge among due reminders in the file. It sends each due reminder as a desktop
 * notification over the session bus, then sets the badge. It returns 0 when nothing is due or
 * everything was shown, else 1 with one line on `err`.
 */
#include "platform/system/Remind.h"

#include "platform/system/DataFolder.h"
#include "platform/system/SessionBus.h"

#include <cmath>
#include <filesystem>
#include <ostream>

namespace platform {

namespace {
// One hour in seconds, allowed as tolerance around a fire date.
constexpr double kSlack = 3600;
}

bool reminderDue(const LocalNotification& n, double now) {
    // Example: a one-time reminder at 1000 is due at now 4000 (3000 away), but not at now 5000
    // (4000 away). A repeating one is due once its first fire date is at most an hour ahead.
    if (n.repeatInterval == LocalNotification::Repeat::None) return std::fabs(now - n.fireDate) <= kSlack;
    return n.fireDate <= now + kSlack;
}

int remindNow(const std::string& title, double now, std::ostream& err) {
    int badge = 0;
    std::vector<LocalNotification> due;
    for (auto& n : LocalNotifications::scheduled()) {
        if (!reminderDue(n, now)) continue;
        badge = std::max(badge, n.badge);
        due.push_back(std::move(n));
    }
    if (due.empty()) return 0;
    // The file keeps the badge even when the desktop cannot show it.
    if (badge > 0) LocalNotifications::setBadgeNumber(badge);
    std::string error;
    auto bus = SessionBus::open(SessionBus::address(), error);
    bool shown = bus != nullptr;
    // Stops at the first failed send, so `error` holds that failure and later reminders and the
    // badge are not sent.
    for (std::size_t i = 0; shown && i < due.size(); ++i)
        shown = bus->notify({.summary = title, .body = due[i].body, .sound = !due[i].sound.empty()}, error) != 0;
    if (shown && badge > 0) shown = bus->setBadge(badge, error);
    if (!shown) err << "xalvor: " << error << "; the reminder could not be shown\n";
    return shown ? 0 : 1;
}

int remindFolder(const std::string& dataDir, const std::string& title, double now, std::ostream& err) {
    const std::string folder = dataDir.empty() ? defaultDataFolder() : dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "xalvor: no data folder at " << folder << "; there is no reminder to show\n";
        return 1;
    }
    // Must come before remindNow, whose schedule and badge file are looked up in the current data
    // folder.
    setDataFolder(folder);
    return remindNow(title, now, err);
}

}  // namespace platform
