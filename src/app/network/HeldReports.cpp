/*
 * Keeps at most one waiting report per leaderboard or achievement, and merge replaces the held one
 * only when the new report says more. The constructor loads the file through merge, counting
 * entries that fail to parse or do not fit. add and remove change the list, and each change that
 * alters it rewrites the whole file through save. setAside moves an unusable file away; if it
 * cannot, it clears path_, so later loads and saves do nothing.
 */
#include "app/network/HeldReports.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "net/Wire.h"
#include "platform/system/DataFolder.h"

namespace app {

using Json = nlohmann::json;

namespace {

bool sameSubject(const HeldReport& a, const HeldReport& b) { return a.kind == b.kind && a.id == b.id; }

// True when `a` says more than `b` about the same leaderboard or achievement.
bool better(const HeldReport& a, const HeldReport& b) {
    // Strictly greater, so a report equal to the held one is Kept and causes no write.
    return a.kind == HeldReport::Kind::Score ? a.value > b.value : a.percent > b.percent;
}

// An entry with an integer score is a Score even if it also has a percent. A percent must be
// finite and within 0..100, so 100.5 drops the entry. The id must also pass net::validName.
std::optional<HeldReport> fromJson(const Json& e) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) return std::nullopt;
    HeldReport r;
    r.id = e["id"].get<std::string>();
    if (!net::validName(r.id)) return std::nullopt;
    if (e.contains("score") && e["score"].is_number_integer()) {
        r.kind = HeldReport::Kind::Score;
        r.value = e["score"].get<std::int64_t>();
    } else if (e.contains("percent") && e["percent"].is_number()) {
        r.kind = HeldReport::Kind::Achievement;
        r.percent = e["percent"].get<double>();
        if (!std::isfinite(r.percent) || r.percent < 0 || r.percent > 100) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return r;
}

}  // namespace

HeldReports::HeldReports(std::string path) : path_(std::move(path)) { load(); }

// Full applies only to a new subject once kMaxHeld are held. With 64 held, a higher score for an
// id already held still Raises.
HeldReports::Merge HeldReports::merge(const HeldReport& report) {
    auto same = std::find_if(reports_.begin(), reports_.end(),
                             [&](const HeldReport& r) { return sameSubject(r, report); });
    if (same == reports_.end()) {
        if (reports_.size() >= kMaxHeld) return Merge::Full;
        reports_.push_back(report);
        return Merge::Added;
    }
    if (!better(report, *same)) return Merge::Kept;
    *same = report;
    return Merge::Raised;
}

void HeldReports::load() {
    if (path_.empty()) return;
    std::string problem;
    const auto text = platform::readFile(path_, kFileCap, &problem);
    // A failed read that gives no problem leaves the list empty and does not set the file aside.
    if (!text) {
        if (!problem.empty()) setAside(problem);
        return;
    }
    const Json j = platform::parseJsonBounded(*text);
    // Only a top-level value that is not an array sets the whole file aside; bad entries are only
    // counted.
    if (!j.is_array()) return setAside("is damaged (not a list of reports)");
    std::size_t bad = 0;
    for (const Json& e : j) {
        const auto r = fromJson(e);
        // Two entries for one id merge as live reports do: the better one stays and neither is
        // counted as bad.
        if (!r || merge(*r) == Merge::Full) ++bad;
    }
    if (bad > 0) {
        std::cerr << "xalvor: " << path_ << ": " << bad << " damaged report" << (bad == 1 ? "" : "s")
                  << " skipped; the others are kept\n";
    }
}

// The file is moved out of the way so that the next save does not overwrite what the player
// may want back; if it cannot be moved, this run holds its reports in memory only.
void HeldReports::setAside(const std::string& why) {
    if (!platform::setAsideSaying(path_, why, "the reports it held are not sent",
                                  "new reports are held for this run only"))
        path_.clear();
}

void HeldReports::save() {
    if (path_.empty()) return;
    // An empty list removes the file rather than writing an empty array.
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
    // A failed write is said once per run; the list stays in memory and the next change tries
    // again.
    if (!platform::writeFileAtomic(path_, j.dump()) && !saidUnwritable_) {
        saidUnwritable_ = true;
        std::cerr << "xalvor: could not write " << path_ << "; held reports are kept for this run only\n";
    }
}

void HeldReports::add(const HeldReport& report) {
    switch (merge(report)) {
        case Merge::Added:
        case Merge::Raised:
            return save();
        case Merge::Kept:
            return;
        case Merge::Full:
            // Said once per run; later reports for new subjects are dropped silently.
            if (!saidFull_) {
                saidFull_ = true;
                std::cerr << "xalvor: more than " << kMaxHeld
                          << " leaderboards and achievements wait for the game network; the report for "
                          << report.id << " is not held\n";
            }
            return;
    }
}

void HeldReports::remove(const HeldReport& report) {
    const auto before = reports_.size();
    // Only a held report no better than the one named goes. With 500 held and 400 delivered,
    // better(500, 400) is true, so 500 stays.
    std::erase_if(reports_, [&](const HeldReport& r) { return sameSubject(r, report) && !better(r, report); });
    // Writes only when something was erased.
    if (reports_.size() != before) save();
}

}  // namespace app
