#include "platform/system/DesktopReminders.h"

#include "platform/system/DataFolder.h"
#include "platform/system/SessionBus.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

namespace platform {

namespace {
// The folder is found here rather than on the worker, which never reads the environment.
UserTimer::Settings withFolder(UserTimer::Settings s) {
    if (s.unitFolder.empty()) s.unitFolder = UserTimer::defaultUnitFolder();
    return s;
}
}  // namespace

DesktopReminders::DesktopReminders(UserTimer::Settings timer)
    : timer_(withFolder(std::move(timer))), worker_([this] { run(); }) {}

std::shared_ptr<DesktopReminders> DesktopReminders::forDataFolder(const std::string& dataDir,
                                                                  const std::string& program) {
    namespace fs = std::filesystem;
    // One spelling of a folder, with or without links, dots and a final slash.
    auto spelling = [](const fs::path& p) {
        std::error_code ec;
        fs::path one = fs::weakly_canonical(fs::absolute(p, ec), ec).lexically_normal();
        return one.has_filename() ? one : one.parent_path();
    };
    const fs::path folder = defaultDataFolder();
    if (!folder.is_absolute()) return nullptr;  // no HOME: no folder of the user's own
    const fs::path own = spelling(folder);
    if (!dataDir.empty() && spelling(dataDir) != own) return nullptr;
    UserTimer::Settings timer;
    timer.command = {program, "--remind", "--data", own.string()};
    return std::make_shared<DesktopReminders>(timer);
}

DesktopReminders::~DesktopReminders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void DesktopReminders::scheduleChanged(const std::vector<LocalNotification>& schedule) {
    {
        std::lock_guard lock(mutex_);
        schedule_ = schedule;
        file_ = LocalNotifications::file();
    }
    wake_.notify_all();
}

void DesktopReminders::badgeChanged(int badge) {
    // The environment is read here, on the caller's thread, never beside a setenv.
    std::string address = SessionBus::address();
    {
        std::lock_guard lock(mutex_);
        badge_ = badge;
        busAddress_ = std::move(address);
        file_ = LocalNotifications::file();
    }
    wake_.notify_all();
}

void DesktopReminders::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && !schedule_ && !badge_; });
}

// The problems said in earlier runs, one kind a line, in a file beside the schedule: a
// desktop without user systemd or a session bus stays so, and is said once per data folder.
std::string DesktopReminders::saidFile() {
    std::lock_guard lock(mutex_);
    return file_.empty() ? std::string() : std::filesystem::path(file_).replace_filename(kSaidFile).string();
}

void DesktopReminders::loadSaid() {
    if (saidLoaded_) return;
    saidLoaded_ = true;
    const std::string path = saidFile();
    const auto text = path.empty() ? std::nullopt : readFile(path, 1024);
    if (!text) return;
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t end = std::min(text->find('\n', at), text->size());
        said_.insert(text->substr(at, end - at));
        at = end + 1;
    }
}

void DesktopReminders::saveSaid() {
    const std::string path = saidFile();
    if (path.empty()) return;
    std::string text;
    for (const auto& kind : said_) text += kind + "\n";
    if (text.empty()) {
        removeFile(path);
    } else {
        writeFileAtomic(path, text);
    }
}

void DesktopReminders::tell(const std::string& kind, const std::string& problem) {
    if (!told_.insert(kind).second) return;
    loadSaid();
    if (!said_.insert(kind).second) return;  // said in an earlier run on this folder
    saveSaid();
    std::string line;
    {
        std::lock_guard lock(mutex_);
        line = "xalvor: " + problem + "; reminders and the badge stay in " + file_ + "\n";
    }
    std::cerr << line;  // one piece, so other threads' lines cannot cut into it
}

void DesktopReminders::worked(const std::string& kind) {
    told_.erase(kind);
    loadSaid();
    if (said_.erase(kind) != 0) saveSaid();  // a later failure is news again
}

void DesktopReminders::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || schedule_ || badge_; });
        if (!schedule_ && !badge_) return;  // stopping with nothing left to do
        auto schedule = std::exchange(schedule_, std::nullopt);
        auto badge = std::exchange(badge_, std::nullopt);
        const std::string address = busAddress_;
        busy_ = true;
        lock.unlock();
        std::string error;
        if (schedule) {
            // Only a timer set is news that systemd answers (a cancel may have had nothing to do).
            if (!UserTimer::apply(*schedule, timer_, error)) tell("timer", error);
            else if (!schedule->empty()) worked("timer");
        }
        if (badge) {
            auto bus = SessionBus::open(address, error);
            if (bus && bus->setBadge(*badge, error)) worked("bus");
            else tell("bus", error);
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace platform
