#include "server/SourceLog.h"

#include <algorithm>

namespace server {

namespace {
constexpr std::string_view kOthers = "other networks";
// How often the summaries are looked for (or each interval, when shorter): a summary comes at
// most this late.
constexpr std::chrono::milliseconds kFlushEvery{1000};
}  // namespace

SourceLog::SourceLog(std::chrono::milliseconds interval, std::size_t maxKeys)
    : interval_(interval), maxKeys_(maxKeys) {}

bool SourceLog::admit(const std::string& source, std::string_view kind, Clock::time_point now) {
    if (interval_.count() <= 0) return true;
    std::string key = source + '\n';
    key.append(kind);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() < maxKeys_) {
            entries_.emplace(std::move(key), Entry{now + interval_, 0});
            return true;
        }
        key = std::string(kOthers) + '\n';
        key.append(kind);
        it = entries_.find(key);
        // The one extra entry per kind holds every source past the cap.
        if (it == entries_.end()) it = entries_.emplace(std::move(key), Entry{now + interval_, 0}).first;
    }
    if (it->second.until <= now && it->second.counted == 0) {
        it->second.until = now + interval_;
        return true;
    }
    ++it->second.counted;
    return false;
}

void SourceLog::flush(Clock::time_point now, const std::function<void(const std::string&)>& write) {
    if (entries_.empty() || now < nextFlush_) return;
    nextFlush_ = now + std::min(kFlushEvery, interval_);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_).count();
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        if (e.until > now) {
            ++it;
            continue;
        }
        if (e.counted == 0) {
            it = entries_.erase(it);
            continue;
        }
        const std::size_t cut = it->first.find('\n');
        write(it->first.substr(0, cut) + ": " + std::to_string(e.counted) + " more like \"" +
              it->first.substr(cut + 1) + "\" in the last " + std::to_string(seconds) + " s");
        // The summary is this interval's line: a source that goes on gets one each interval.
        e.counted = 0;
        e.until = now + interval_;
        ++it;
    }
}

}  // namespace server
