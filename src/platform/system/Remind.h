#pragma once
// What `xalvor --remind` does when the reminder's timer fires.

#include "platform/system/LocalNotifications.h"

#include <iosfwd>

namespace platform {

/// True when a scheduled reminder is due at `now` (seconds since 1970): a repeating one
/// once its first date has come, a one-off within the hour around its date. The hour of
/// slack covers a timer that runs early or late across a change of clock.
bool reminderDue(const LocalNotification& n, double now);

/// Shows each due reminder through the desktop's notification service (titled `title`,
/// with the default sound when it asks for one) and sets the icon badge it carries, in the
/// data folder's file and on the launcher. Returns 0 when done or nothing was due, 1 when
/// no session bus or notification service answered (said on `err`).
int remindNow(const std::string& title, double now, std::ostream& err);

/// `xalvor --remind`: remindNow() on the data folder `dataDir` ("" = the default one). A
/// folder that does not exist is said in one line on `err` and gives 1; it is not created.
int remindFolder(const std::string& dataDir, const std::string& title, double now, std::ostream& err);

}  // namespace platform
