#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// One scheduled reminder.
struct LocalNotification {
    /// When it first fires, in seconds since 1970-01-01 UTC.
    double fireDate = 0;
    /// The text shown.
    std::string body;
    /// How it repeats.
    enum class Repeat { None, Minute, Hour, Day, Week, Month, Year };
    Repeat repeatInterval = Repeat::None;
    /// The icon badge number it sets (0: leaves it).
    int badge = 0;
    /// The sound it plays: "" none, "default" the desktop's default sound.
    std::string sound;
    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

/// Passes changes of the schedule and of the badge on to the desktop.
class NotificationDelivery {
public:
    virtual ~NotificationDelivery() = default;
    /// The whole schedule after a change.
    virtual void scheduleChanged(const std::vector<LocalNotification>& schedule) = 0;
    /// The badge number after a change.
    virtual void badgeChanged(int badge) = 0;
};

/// The reminder schedule and the icon badge, kept as a small JSON file
/// ("notifications.json") in the data folder; a delivery, when one is installed (the
/// windowed game installs the desktop's), hears of every change.
class LocalNotifications {
public:
    /// The file's name in the data folder.
    static constexpr const char* kFile = "notifications.json";
    /// Removes every scheduled notification.
    static bool cancelAll();
    /// Adds a notification to the schedule.
    static bool schedule(const LocalNotification& n);
    /// The scheduled notifications, in the order they were added (empty when the file is
    /// missing; a damaged or unreadable one is set aside as setAside does, and said on stderr).
    static std::vector<LocalNotification> scheduled();
    /// Sets the icon badge number.
    static bool setBadgeNumber(int n);
    /// The icon badge number (0 by default).
    static int badgeNumber();
    /// Installs the delivery told of every change (nullptr: none, the file only).
    static void setDelivery(std::shared_ptr<NotificationDelivery> delivery);
    /// The file's path.
    static std::string file();
    /// "day" etc. as stored in the file.
    static std::string repeatName(LocalNotification::Repeat r);
};

}  // namespace platform
