#pragma once
// The two desktop interfaces the game speaks on the D-Bus session bus: the freedesktop
// notification service (reminders) and the launcher-entry signal (the icon badge).

#include <cstdint>
#include <memory>
#include <string>

struct sd_bus;

namespace platform {

/// One connection to the session bus ($DBUS_SESSION_BUS_ADDRESS, else the user's bus).
class SessionBus {
public:
    /// The session bus's address: $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when
    /// that socket exists, else "". Read it on the main thread (it reads the environment).
    static std::string address();
    /// Connects to `address`; nullptr with `error` set when there is no bus there.
    static std::unique_ptr<SessionBus> open(const std::string& address, std::string& error);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    /// What org.freedesktop.Notifications.Notify is given.
    struct Notice {
        std::string appName = "Xalvor";
        std::string icon = "xalvor";  ///< icon theme name
        std::string summary;
        std::string body;
        bool sound = false;  ///< true: the desktop's default sound; false: silent
    };
    /// Shows a notification; its id, or 0 with `error` set when no service answered.
    std::uint32_t notify(const Notice& notice, std::string& error);
    /// Sends com.canonical.Unity.LauncherEntry.Update for the game's desktop entry: the
    /// badge shows `count`, or nothing when it is 0 or less.
    bool setBadge(std::int64_t count, std::string& error);

    /// The desktop entry the badge belongs to.
    static constexpr const char* kAppUri = "application://xalvor.desktop";
    /// The sound named for "the default sound" (freedesktop sound naming).
    static constexpr const char* kDefaultSound = "message-new-instant";

private:
    explicit SessionBus(sd_bus* bus) : bus_(bus) {}
    sd_bus* bus_;
};

}  // namespace platform
