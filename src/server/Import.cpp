/*
 * Reads the old service's state file into the database at most once. `importLegacyOnce` returns at
 * once when storage says the import was done. Otherwise it reads the file through `readCapped`,
 * checks its nesting depth, parses it without exceptions and has `collect` keep only the entries
 * that pass today's checks. It then hands the resulting `LegacyState` to `storage.importLegacy` in
 * one call. Problems with the file only set `note` and still return true; only a failed database
 * write returns false.
 */
#include "server/Import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "server/Options.h"

namespace server {

namespace {

using json = nlohmann::json;

// The file's content when it is a regular file no larger than the cap; nothing otherwise
// (special files are never opened for reading, so a FIFO cannot block the start).
std::optional<std::string> readCapped(const std::string& path, std::string& note) {
    struct stat st{};
    // A path that cannot be stat'ed, such as a missing file, returns nothing and leaves `note`
    // empty, so an absent file is not logged.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > limits::kMaxImport) {
        note = path + " is not a regular file of a sane size; not imported";
        return std::nullopt;
    }
    // `O_NONBLOCK` keeps the open from waiting should the path name a FIFO by the time it is
    // opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        note = path + " cannot be read; not imported";
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    ssize_t n;
    // The loop stops once the content has passed the cap, so at most one buffer is read beyond it.
    // This catches a file that grew after `stat`.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() <= limits::kMaxImport) {
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // `n` is negative only on a read error. Stopping because of the cap leaves `n` positive, so
    // the size test must be made separately.
    if (n < 0 || content.size() > limits::kMaxImport) {
        note = path + " cannot be read; not imported";
        return std::nullopt;
    }
    return content;
}

bool goodName(const std::string& s) { return net::validName(s) && net::validUtf8(s); }

void collect(const json& j, LegacyState& out) {
    if (auto boards = j.find("boards"); boards != j.end() && boards->is_object()) {
        for (const auto& [board, players] : boards->items()) {
            if (!net::knownLeaderboard(board) || !players.is_object()) continue;
            for (const auto& [player, e] : players.items()) {
                // A bad entry is skipped on its own; the others on the same board are still kept.
                if (!goodName(player) || !e.is_object()) continue;
                auto value = e.find("value");
                if (value == e.end() || !value->is_number_integer()) continue;
                const auto v = value->get<std::int64_t>();
                if (v < 0 || v > net::kMaxScore) continue;
                auto alias = e.find("alias");
                const bool named = alias != e.end() && alias->is_string() &&
                                   goodName(alias->get<std::string>());
                // A missing or invalid alias falls back to the player id, so every imported score
                // has a usable name.
                out.scores.push_back({board, player, named ? alias->get<std::string>() : player, v});
            }
        }
    }
    if (auto list = j.find("achievements"); list != j.end() && list->is_object()) {
        for (const auto& [player, ids] : list->items()) {
            if (!goodName(player) || !ids.is_object()) continue;
            for (const auto& [id, pct] : ids.items()) {
                // Any number is accepted, integer or not, as long as it is finite and within 0 to
                // 100.
                if (!net::knownAchievement(id) || !pct.is_number()) continue;
                const double p = pct.get<double>();
                if (!std::isfinite(p) || p < 0 || p > 100) continue;
                out.achievements.push_back({player, id, p});
            }
        }
    }
}

}  // namespace

bool importLegacyOnce(SqliteStorage& storage, const std::string& dir, std::string& note,
                      std::string& error) {
    // The file is not removed after an import, so only this flag keeps a restart from importing it
    // twice.
    if (storage.legacyImported()) return true;
    const std::string path = dir + "/network.json";
    const auto content = readCapped(path, note);
    if (!content) return true;
    LegacyState state;
    // The depth check runs on the raw text before parsing, so the parser never descends deeper
    // than the limit.
    if (!net::jsonDepthWithin(*content, net::kMaxJsonDepth)) {
        note = path + " is nested too deep; not imported";
        return true;
    }
    // With exceptions off, a parse failure yields a discarded value, which is not an object and so
    // falls into the next check.
    const json j = json::parse(*content, nullptr, false);
    if (!j.is_object()) {
        note = path + " is not a state file of the old service; not imported";
        return true;
    }
    collect(j, state);
    if (!storage.importLegacy(state)) {
        error = "could not import " + path;
        return false;
    }
    note = "imported " + std::to_string(state.scores.size()) + " scores and " +
           std::to_string(state.achievements.size()) + " achievements from " + path;
    return true;
}

}  // namespace server
