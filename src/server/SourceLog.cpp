/*
 * Limits repeated log lines per source and kind. admit() lets the first line of each pair through
 * and only counts the rest. Once the interval has passed, or at once with `all`, flush() turns the
 * counts into one summary line per kind. An interval of zero or less lets every line through.
 */
#include "server/SourceLog.h"

#include <map>

#include "server/LogBudget.h"

namespace server {

namespace {
constexpr std::string_view kOthers = "other networks";

// The sources of one kind with lines counted.
struct Counted {
    std::size_t sources = 0, lines = 0, most = 0;
    std::string busiest;
};
}  // namespace

SourceLog::SourceLog(std::chrono::milliseconds interval, std::size_t maxKeys)
    : interval_(interval), maxKeys_(maxKeys) {}

bool SourceLog::admit(const std::string& source, std::string_view kind, Clock::time_point now) {
    if (interval_.count() <= 0) return true;
    if (entries_.empty()) {
        begin_ = now;
        end_ = now + interval_;
    }
    // Source and kind are joined by a newline, which flush() splits on again.
    std::string key = source + '\n';
    key.append(kind);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // Past maxKeys, a new source's lines are counted and never admitted, under one shared
        // entry per kind. That can take the map past the cap by one per kind.
        if (entries_.size() < maxKeys_) {
            entries_.emplace(std::move(key), 0);
            return true;
        }
        // The one extra entry per kind holds every source past the cap.
        key = std::string(kOthers) + '\n';
        key.append(kind);
        it = entries_.try_emplace(std::move(key), 0).first;
    }
    ++it->second;
    return false;
}

void SourceLog::flush(Clock::time_point now, const std::function<void(const std::string&)>& write, bool all) {
    if (entries_.empty() || (now < end_ && !all)) return;
    std::map<std::string, Counted> kinds;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry that counted nothing this window is dropped, so a source silent for a whole
        // window has its next line admitted again. Entries that did count are reset and kept, so a
        // source still repeating stays summarized.
        if (it->second == 0) {
            it = entries_.erase(it);
            continue;
        }
        const std::size_t cut = it->first.find('\n');
        Counted& k = kinds[it->first.substr(cut + 1)];
        std::string source = it->first.substr(0, cut);
        ++k.sources;
        k.lines += it->second;
        // Ties go to the smaller source text, so the busiest one named does not depend on hash
        // order.
        if (it->second > k.most || (it->second == k.most && source < k.busiest)) {
            k.most = it->second;
            k.busiest = std::move(source);
        }
        it->second = 0;
        ++it;
    }
    // An early flush reports the time actually elapsed; a due one reports the interval.
    const std::string last = " in the last " + secondsText(all ? now - begin_ : Clock::duration(interval_)) + " s";
    for (const auto& [kind, k] : kinds) {
        const std::string more = std::to_string(k.lines) + " more like \"" + kind + "\"" + last;
        if (k.sources == 1) {
            write(k.busiest + ": " + more);
        } else {
            // With sources A at 3 and B at 5 of one kind, this writes "2 networks: 8 more like ...
            // (the most, 5, from B)".
            write(std::to_string(k.sources) + " networks: " + more + " (the most, " + std::to_string(k.most) +
                  ", from " + k.busiest + ")");
        }
    }
    begin_ = now;
    end_ = now + interval_;
}

}  // namespace server
