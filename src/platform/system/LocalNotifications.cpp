#include "platform/system/LocalNotifications.h"

#include "platform/system/DataFolder.h"
#include "platform/system/SafeFiles.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Repeat = LocalNotification::Repeat;
constexpr const char* kFile = LocalNotifications::kFile;
constexpr std::size_t kScheduleFileCap = 1024 * 1024;
constexpr std::pair<Repeat, const char*> kRepeatNames[] = {
    {Repeat::None, "none"}, {Repeat::Minute, "minute"}, {Repeat::Hour, "hour"}, {Repeat::Day, "day"},
    {Repeat::Week, "week"}, {Repeat::Month, "month"},   {Repeat::Year, "year"}};

Repeat repeatFromName(const std::string& s) {
    for (auto& [r, n] : kRepeatNames)
        if (s == n) return r;
    return Repeat::None;
}

// A schedule file the game cannot use that could not be set aside: it is kept, so this run
// saves no schedule over it.
std::string& keptFile() {
    static std::string file;
    return file;
}

// Moves a file the game cannot use out of the way, so that the next save does not overwrite
// what the player may want back.
void setAsideSchedule(const std::string& path, const std::string& why) {
    if (!setAsideSaying(path, why, "starting an empty schedule", "the schedule is not saved in this run"))
        keptFile() = path;
}

// The whole file; a missing or damaged file reads as an empty schedule and badge 0.
nlohmann::json load() {
    nlohmann::json doc = {{"badge", 0}, {"notifications", nlohmann::json::array()}};
    const std::string path = dataFile(kFile);
    if (path.empty() || path == keptFile()) return doc;
    std::string problem;
    auto text = readFile(path, kScheduleFileCap, &problem);
    if (!text) {
        if (!problem.empty()) setAsideSchedule(path, problem);
        return doc;
    }
    auto parsed = parseJsonBounded(*text);
    if (parsed.is_discarded() || !parsed.is_object()) {
        setAsideSchedule(path, "is damaged");
        return doc;
    }
    if (parsed.contains("badge") && parsed["badge"].is_number_integer()) doc["badge"] = parsed["badge"];
    if (parsed.contains("notifications") && parsed["notifications"].is_array())
        doc["notifications"] = parsed["notifications"];
    return doc;
}

bool save(const nlohmann::json& doc) {
    const std::string path = dataFile(kFile);
    return path != keptFile() && writeFileAtomic(path, dumpJsonSafe(doc, 2) + "\n");
}

std::shared_ptr<NotificationDelivery>& delivery() {
    static std::shared_ptr<NotificationDelivery> d;
    return d;
}

// Saves the new schedule and tells the delivery.
bool saveSchedule(const nlohmann::json& doc) {
    if (!save(doc)) return false;
    if (auto& d = delivery()) d->scheduleChanged(LocalNotifications::scheduled());
    return true;
}

}  // namespace

std::string LocalNotifications::repeatName(Repeat r) {
    for (auto& [rep, n] : kRepeatNames)
        if (rep == r) return n;
    return "none";
}

bool LocalNotifications::cancelAll() {
    auto doc = load();
    doc["notifications"] = nlohmann::json::array();
    return saveSchedule(doc);
}

bool LocalNotifications::schedule(const LocalNotification& n) {
    auto doc = load();
    doc["notifications"].push_back({{"fireDate", n.fireDate},
                                    {"body", n.body},
                                    {"repeatInterval", repeatName(n.repeatInterval)},
                                    {"badge", n.badge},
                                    {"sound", n.sound}});
    return saveSchedule(doc);
}

std::vector<LocalNotification> LocalNotifications::scheduled() {
    std::vector<LocalNotification> out;
    const nlohmann::json doc = load();
    for (auto& j : doc["notifications"]) {
        if (!j.is_object()) continue;
        try {
            LocalNotification n;
            n.fireDate = j.value("fireDate", 0.0);
            n.body = j.value("body", std::string());
            n.repeatInterval = repeatFromName(j.value("repeatInterval", std::string()));
            n.badge = j.value("badge", 0);
            n.sound = j.value("sound", std::string());
            out.push_back(std::move(n));
        } catch (const nlohmann::json::exception&) {
            // An entry with values of the wrong type is skipped; the others still count.
        }
    }
    return out;
}

bool LocalNotifications::setBadgeNumber(int n) {
    auto doc = load();
    doc["badge"] = n;
    if (!save(doc)) return false;
    if (auto& d = delivery()) d->badgeChanged(n);
    return true;
}

void LocalNotifications::setDelivery(std::shared_ptr<NotificationDelivery> d) { delivery() = std::move(d); }

std::string LocalNotifications::file() { return dataFile(kFile); }


int LocalNotifications::badgeNumber() { return load().value("badge", 0); }

}  // namespace platform
