/*
 * Reads the held reports from a JSON array file when constructed and keeps only the entries that
 * check out. After each add or remove that changes the list, it rewrites the whole file through
 * writeFileAtomic, and an empty list deletes the file instead. Both load and add refuse an exact
 * duplicate and keep at most kMaxHeld entries. add also keeps one best score per leaderboard id.
 * An empty path turns off every file step, so the list then lives in memory only.
 */
#include "app/HeldReports.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "net/Wire.h"
#include "platform/system/DataFolder.h"

namespace app {

using Json = nlohmann::json;

HeldReports::HeldReports(std::string path) : path_(std::move(path)) { load(); }

// Entries that do not check out are skipped: the file is ours, but a damaged one must not
// stop the game or send nonsense.
void HeldReports::load() {
    if (path_.empty()) return;
    const auto text = platform::readFile(path_);
    if (!text) return;
    // With exceptions turned off, bad text parses to a discarded value that fails is_array, so a
    // damaged file reaches the message below instead of throwing.
    const Json j = Json::parse(*text, nullptr, false);
    if (!j.is_array()) {
        std::cerr << "xalvor: " << path_ << " is damaged; the reports it held are lost\n";
        return;
    }
    for (const Json& e : j) {
        // Once kMaxHeld entries are kept, the rest of the file is ignored, and the file's order
        // stays oldest first.
        if (reports_.size() >= kMaxHeld) break;
        if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
        HeldReport r;
        r.id = e["id"].get<std::string>();
        if (!net::validName(r.id)) continue;
        // An entry with an integer score is taken as a score even if it also has a percent; a
        // non-integer score with no percent is skipped.
        if (e.contains("score") && e["score"].is_number_integer()) {
            r.kind = HeldReport::Kind::Score;
            r.value = e["score"].get<std::int64_t>();
        } else if (e.contains("percent") && e["percent"].is_number()) {
            r.kind = HeldReport::Kind::Achievement;
            r.percent = e["percent"].get<double>();
            if (!std::isfinite(r.percent) || r.percent < 0 || r.percent > 100) continue;
        } else {
            continue;
        }
        // Only exact duplicates are dropped here, so two scores for one id in the file both stay,
        // unlike in add.
        if (std::find(reports_.begin(), reports_.end(), r) == reports_.end()) reports_.push_back(r);
    }
}

void HeldReports::save() const {
    if (path_.empty()) return;
    if (reports_.empty()) {
        platform::removeFile(path_);
        return;
    }
    Json j = Json::array();
    for (const HeldReport& r : reports_) {
        if (r.kind == HeldReport::Kind::Score) {
            j.push_back({{"id", r.id}, {"score", r.value}});
        } else {
            j.push_back({{"id", r.id}, {"percent", r.percent}});
        }
    }
    if (!platform::writeFileAtomic(path_, j.dump())) {
        std::cerr << "xalvor: could not write " << path_ << "; held reports may be lost\n";
    }
}

void HeldReports::add(const HeldReport& report) {
    if (std::find(reports_.begin(), reports_.end(), report) != reports_.end()) return;
    if (report.kind == HeldReport::Kind::Score) {
        // A leaderboard keeps each player's best: only the best held score matters.
        auto same = std::find_if(reports_.begin(), reports_.end(), [&](const HeldReport& r) {
            return r.kind == HeldReport::Kind::Score && r.id == report.id;
        });
        if (same != reports_.end()) {
            // Example: with 500 held, a new 400 is dropped; a new 600 erases the 500 and is
            // appended, so it becomes the newest.
            if (same->value >= report.value) return;
            reports_.erase(same);
        }
    }
    // When full, the oldest report goes to make room.
    if (reports_.size() >= kMaxHeld) reports_.erase(reports_.begin());
    reports_.push_back(report);
    save();
}

void HeldReports::remove(const HeldReport& report) {
    const auto before = reports_.size();
    std::erase(reports_, report);
    // The file is rewritten only when std::erase actually removed something.
    if (reports_.size() != before) save();
}

}  // namespace app
