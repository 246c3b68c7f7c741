#pragma once
// Delivers the reminder schedule and the badge to a Linux desktop: the schedule becomes a
// systemd user timer running `xalvor --remind`, the badge a launcher-entry signal.

#include "platform/system/LocalNotifications.h"
#include "platform/system/UserTimer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace platform {

/// The desktop's delivery. The work (systemctl, D-Bus) runs on a worker thread so no frame
/// waits for it; changes that arrive while it works are merged, so only the latest schedule
/// and badge are sent. Where the desktop cannot be reached, each problem is said once per data
/// folder on stderr (remembered in the folder's kSaidFile until it works again) and the schedule
/// and badge stay in the data folder's file.
class DesktopReminders : public NotificationDelivery {
public:
    /// The file in the data folder naming the problems already said ("timer", "bus").
    static constexpr const char* kSaidFile = "desktop-problems-said";

    /// Starts the worker; `timer` says where the units go and what they run.
    explicit DesktopReminders(UserTimer::Settings timer);
    /// The delivery of a windowed run on `dataDir` ("" = the default data folder), or
    /// nullptr: only the user's default data folder reaches the desktop, so the one timer
    /// keeps showing that folder's reminder whichever folder ran last, and another folder's
    /// schedule and badge stay in its own file. The timer runs `program --remind --data
    /// FOLDER`, the folder written out so that a changed environment cannot move it.
    static std::shared_ptr<DesktopReminders> forDataFolder(const std::string& dataDir, const std::string& program);
    /// Finishes the pending work, then stops the worker.
    ~DesktopReminders() override;
    DesktopReminders(const DesktopReminders&) = delete;
    DesktopReminders& operator=(const DesktopReminders&) = delete;

    /// Queues the timer's update.
    void scheduleChanged(const std::vector<LocalNotification>& schedule) override;
    /// Queues the badge's signal.
    void badgeChanged(int badge) override;
    /// Waits until everything queued so far is done.
    void flush();

private:
    void run();
    void tell(const std::string& kind, const std::string& problem);  // once per kind and folder
    void worked(const std::string& kind);
    std::string saidFile();
    void loadSaid();
    void saveSaid();

    UserTimer::Settings timer_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::vector<LocalNotification>> schedule_;
    std::optional<int> badge_;
    std::string busAddress_, file_;
    bool busy_ = false, stopping_ = false;
    std::set<std::string> told_, said_;  // this run's; this folder's (worker only)
    bool saidLoaded_ = false;
    std::thread worker_;
};

}  // namespace platform
