#include "server/SqliteStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "net/Alias.h"

#include "server/Photo.h"

namespace server {

namespace {

// Marks the file as this service's database ("XALV").
constexpr std::uint32_t kApplicationId = 0x58414C56;
// 2: players keep when they last signed in, whether they finished a match, and the digest
// of the upload their photo was made from. `finished` is 0 (never), 1 (against a player of
// another network, or before networks were told apart) or 2 (only within its own network).
// 3: a player's alias keys, several, are rows of alias_keys; players.norm, where schema 2 kept
// the one key, is emptied in the background and no longer read.
constexpr int kSchemaVersion = 3;

// Photos of a schema-1 file are encoded again in the background, while the service serves: at
// most this many, or for about this long, per step and transaction, so a sign-in waits for one
// step at most and a kill loses one step's work at most.
constexpr std::size_t kUpgradePhotos = 16;
constexpr std::chrono::milliseconds kUpgradeStep{25};
// A photo of a schema-1 file not yet encoded again: the client's own bytes, never shown.
constexpr const char* kOldPhoto = "photo IS NOT NULL AND upload IS NULL";

// A prepared statement, reset when it goes out of scope.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Stmt& text(int i, const std::string& s) {
        if (stmt_) sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& blob(int i, const std::string& s) {
        if (!stmt_) return *this;
        if (s.empty()) {
            sqlite3_bind_null(stmt_, i);
        } else {
            sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Stmt& integer(int i, std::int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Stmt& real(int i, double v) {
        if (stmt_) sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }
    std::string columnText(int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : "";
    }
    std::string columnBlob(int i) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : "";
    }
    std::int64_t columnInt(int i) { return sqlite3_column_int64(stmt_, i); }
    /// Ready to run again with other values.
    Stmt& reset() {
        if (stmt_) sqlite3_reset(stmt_);
        return *this;
    }
    bool isNull(int i) { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    double columnReal(int i) { return sqlite3_column_double(stmt_, i); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Whether the file at `path` may be used: missing, empty, or a SQLite database that is ours
// or holds nothing. Judged through SQLite itself (read-only), as a database killed before a
// checkpoint keeps its newest pages, the marked header among them, in its write-ahead log.
bool usable(const std::string& path, std::string& error) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file; leaving it alone";
        return false;
    }
    if (st.st_size > 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char header[16] = {};
        const ssize_t n = fd >= 0 ? ::read(fd, header, sizeof header) : -1;
        if (fd >= 0) ::close(fd);
        if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) {
            error = path + " is not a database of this service (not SQLite); leaving it alone";
            return false;
        }
    }
    sqlite3* db = nullptr;
    std::int64_t appId = -1, tables = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        Stmt id(db, "PRAGMA application_id");
        if (id.step() == SQLITE_ROW) appId = id.columnInt(0);
        Stmt count(db, "SELECT count(*) FROM sqlite_master");
        if (count.step() == SQLITE_ROW) tables = count.columnInt(0);
    }
    sqlite3_close(db);
    if (appId == kApplicationId) return true;
    if (appId < 0 || tables < 0) {
        error = path + " cannot be read as a database; leaving it alone";
        return false;
    }
    if (appId != 0 || tables > 0) {
        error = path + " belongs to another program; leaving it alone";
        return false;
    }
    return true;
}

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY, pubkey BLOB UNIQUE, alias TEXT NOT NULL, norm TEXT UNIQUE, photo BLOB,
  seen INTEGER NOT NULL DEFAULT 0, finished INTEGER NOT NULL DEFAULT 0, upload BLOB);
CREATE TABLE IF NOT EXISTS scores (
  board TEXT NOT NULL, player TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (board, player));
CREATE INDEX IF NOT EXISTS scores_rank ON scores (board, value DESC, player);
CREATE INDEX IF NOT EXISTS scores_player ON scores (player);
CREATE INDEX IF NOT EXISTS players_unfinished ON players (seen) WHERE finished = 0;
CREATE TABLE IF NOT EXISTS achievements (
  player TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL, PRIMARY KEY (player, id));
CREATE TABLE IF NOT EXISTS alias_keys (norm TEXT PRIMARY KEY, id TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS alias_keys_player ON alias_keys (id);
DROP TABLE IF EXISTS alias_rekey;
INSERT OR IGNORE INTO meta (key, value) VALUES ('owner', 'xalvor-network');
)";

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Gives the player `id` the alias keys `keys` through `insert` (INSERT INTO alias_keys).
bool insertKeys(Stmt& insert, const std::string& id, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        if (!insert.reset().text(1, key).text(2, id).run()) return false;
    }
    return true;
}
constexpr const char* kInsertKey = "INSERT INTO alias_keys (norm, id) VALUES (?, ?)";

}  // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::open(const std::string& path, std::string& error) {
    if (!usable(path, error)) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(db));
    sqlite3_busy_timeout(db, 5000);
    {
        Stmt version(db, "PRAGMA user_version");
        if (version.step() == SQLITE_ROW && version.columnInt(0) > kSchemaVersion) {
            error = path + " was made by a newer service; leaving it alone";
            return nullptr;
        }
    }
    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    // WAL: readers never wait for the writer; NORMAL sync: a commit is in the log before it is
    // acknowledged, so it survives the process being killed.
    if (!storage->exec("PRAGMA journal_mode = WAL") ||
        !storage->exec("PRAGMA synchronous = NORMAL") || !storage->exec("BEGIN IMMEDIATE") ||
        !storage->migrate() || !storage->exec(kSchema) || !storage->exec(mark.c_str()) ||
        !storage->rekeyAliases() || !storage->exec("COMMIT") || !storage->countPhotos() ||
        !storage->readUpgrade()) {
        error = path + ": " + sqlite3_errmsg(db);
        storage->exec("ROLLBACK");
        return nullptr;
    }
    return storage;
}

SqliteStorage::~SqliteStorage() { sqlite3_close(db_); }

bool SqliteStorage::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Remakes the players' alias keys when they were made by other rules (an older service, or
// other Unicode data). Where two aliases now share a key, the player who registered first
// keeps it; the other keeps its alias but holds no key, and must choose another at its next
// sign-in. A player holds a claim when it holds keys, or, in a file of schema 2, a key in its
// row (players imported without one, or left without one by an earlier pass, hold none).
// The keys are small rows of their own, written here in the opening transaction; the old key
// of a schema-2 row is emptied in the background (upgradeStep), as writing a row rewrites its
// photo too.
bool SqliteStorage::rekeyAliases() {
    const std::string version = net::aliasKeyVersion();
    {
        Stmt stored(db_, "SELECT value FROM meta WHERE key = 'alias-key'");
        if (stored.step() == SQLITE_ROW && stored.columnText(0) == version) return true;
    }
    std::vector<std::pair<std::string, std::string>> claims;  // id, alias, first registered first
    {
        Stmt list(db_, "SELECT id, alias FROM players WHERE norm IS NOT NULL "
                       "OR id IN (SELECT id FROM alias_keys) ORDER BY rowid");
        int rc;
        while ((rc = list.step()) == SQLITE_ROW) claims.emplace_back(list.columnText(0), list.columnText(1));
        if (rc != SQLITE_DONE || !exec("DELETE FROM alias_keys")) return false;
    }
    Stmt insert(db_, kInsertKey);
    std::unordered_set<std::string> taken;
    for (const auto& [id, alias] : claims) {
        const auto keys = net::aliasKeys(alias);
        if (!keys || std::any_of(keys->begin(), keys->end(), [&](const auto& k) { return taken.count(k) > 0; })) {
            continue;
        }
        taken.insert(keys->begin(), keys->end());
        if (!insertKeys(insert, id, *keys)) return false;
    }
    return Stmt(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('alias-key', ?)").text(1, version).run();
}

// A file of schema 1 gains the columns of schema 2, inside the opening transaction, without
// writing its rows (each may hold a large photo): its players keep seen 0, which counts as
// seen at the upgrade (so none expires at once), and one on a leaderboard counts as having
// finished a match at its next sign-in (scores come from online games). Its photos, stored as
// the clients sent them, are encoded again in the background (upgradeStep).
bool SqliteStorage::migrate() {
    Stmt had(db_, "SELECT count(*) FROM pragma_table_info('players') WHERE name = 'seen'");
    Stmt exists(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'players'");
    if (had.step() != SQLITE_ROW || exists.step() != SQLITE_ROW) return false;
    if (had.columnInt(0) > 0 || exists.columnInt(0) == 0) return true;
    return exec("ALTER TABLE players ADD COLUMN seen INTEGER NOT NULL DEFAULT 0") &&
           exec("ALTER TABLE players ADD COLUMN finished INTEGER NOT NULL DEFAULT 0") &&
           exec("ALTER TABLE players ADD COLUMN upload BLOB") &&
           exec(kSchema) &&
           Stmt(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('upgraded', ?)")
               .integer(1, unixNow()).run() &&
           exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('old-photos', '1')");
}

bool SqliteStorage::readUpgrade() {
    Stmt upgraded(db_, "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'upgraded'");
    int rc = upgraded.step();
    if (rc == SQLITE_ROW) upgradedAt_ = upgraded.columnInt(0);
    Stmt photos(db_, "SELECT 1 FROM meta WHERE key = 'old-photos'");
    const int rc2 = photos.step();
    oldPhotos_ = rc2 == SQLITE_ROW;
    Stmt keys(db_, "SELECT 1 FROM players WHERE norm IS NOT NULL LIMIT 1");
    const int rc3 = keys.step();
    oldKeys_ = rc3 == SQLITE_ROW;
    auto read = [](int code) { return code == SQLITE_ROW || code == SQLITE_DONE; };
    return read(rc) && read(rc2) && read(rc3);
}

bool SqliteStorage::upgradeStep() {
    if (!oldPhotos_ && !oldKeys_) return false;
    const auto until = std::chrono::steady_clock::now() + kUpgradeStep;
    std::vector<std::int64_t> rows;
    {
        const std::string sql = std::string("SELECT rowid FROM players WHERE rowid > ? AND ((? AND ") + kOldPhoto +
                                ") OR norm IS NOT NULL) ORDER BY rowid LIMIT ?";
        Stmt next(db_, sql.c_str());
        next.integer(1, upgradeCursor_).integer(2, oldPhotos_).integer(3, static_cast<std::int64_t>(kUpgradePhotos));
        int rc;
        while ((rc = next.step()) == SQLITE_ROW) rows.push_back(next.columnInt(0));
        if (rc != SQLITE_DONE) return stopUpgrade();  // tried again at the next start
    }
    if (!exec("BEGIN IMMEDIATE")) return stopUpgrade();
    bool ok = true;
    std::size_t bytes = photoBytes_;
    for (const auto row : rows) {
        if (std::chrono::steady_clock::now() > until) break;
        // The row's photo when it is as the client sent it; its old key goes whatever else.
        std::string old;
        bool oldPhoto = false;
        {
            const std::string sql = std::string("SELECT ") + kOldPhoto + ", CASE WHEN " + kOldPhoto +
                                    " THEN photo END FROM players WHERE rowid = ?";
            Stmt read(db_, sql.c_str());
            read.integer(1, row);
            if (read.step() != SQLITE_ROW) continue;
            oldPhoto = oldPhotos_ && read.columnInt(0) != 0;
            old = read.columnBlob(1);
        }
        // The digest of the client's own upload: the same photo sent again is taken as it is.
        // A photo that does not decode goes.
        std::string error;
        const std::string again = oldPhoto ? reencodePhoto(old, error).value_or("") : "";
        Stmt write(db_, "UPDATE players SET photo = CASE WHEN ?1 THEN ?2 ELSE photo END, "
                        "upload = CASE WHEN ?1 THEN ?3 ELSE upload END, norm = NULL WHERE rowid = ?4");
        write.integer(1, oldPhoto).blob(2, again).blob(3, again.empty() ? "" : server::photoDigest(old));
        write.integer(4, row);
        ok = write.run();
        if (!ok) break;
        if (oldPhoto) bytes = bytes - std::min(bytes, old.size()) + again.size();
        upgradeCursor_ = row;
    }
    if (rows.empty()) ok = exec("DELETE FROM meta WHERE key = 'old-photos'");
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return stopUpgrade();
    }
    photoBytes_ = bytes;
    if (rows.empty()) oldPhotos_ = oldKeys_ = false;
    return !rows.empty();
}

bool SqliteStorage::stopUpgrade() {
    oldPhotos_ = oldKeys_ = false;
    return false;
}

bool SqliteStorage::countPhotos() {
    Stmt s(db_, "SELECT COALESCE(sum(length(photo)), 0) FROM players");
    if (s.step() != SQLITE_ROW) return false;
    photoBytes_ = static_cast<std::size_t>(s.columnInt(0));
    return true;
}

bool SqliteStorage::legacyImported() {
    Stmt s(db_, "SELECT 1 FROM meta WHERE key = 'imported-json'");
    return s.step() == SQLITE_ROW;
}

bool SqliteStorage::importLegacy(const LegacyState& state) {
    if (!exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    auto addPlayer = [&](const std::string& id, const std::string& alias) {
        // Leaderboard entries of the old service: players of online games, kept for good.
        ok = ok && Stmt(db_, "INSERT OR IGNORE INTO players (id, alias, seen, finished) VALUES (?, ?, ?, 1)")
                       .text(1, id).text(2, alias).integer(3, unixNow()).run();
    };
    // Inside the transaction, each write below joins it.
    for (const auto& s : state.scores) {
        addPlayer(s.player, s.alias);
        ok = ok && report(s.board, s.player, s.value);
    }
    for (const auto& a : state.achievements) {
        addPlayer(a.player, a.player);
        ok = ok && achieve(a.player, a.id, a.percent);
    }
    ok = ok && exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('imported-json', '1')");
    if (ok && exec("COMMIT")) return true;
    exec("ROLLBACK");
    return false;
}

Storage::SignIn SqliteStorage::signIn(const std::string& publicKey, const std::string& newId,
                                      const std::string& alias, const std::vector<std::string>& aliasKeys,
                                      bool mayRegister, bool storedOnly) {
    SignIn out;
    const bool writable = exec("BEGIN IMMEDIATE");
    // The key's player as stored; one of a schema-1 file that is on a leaderboard has
    // finished a match, as before networks were told apart.
    SignIn stored;
    std::int64_t finished = 0;
    int found = SQLITE_ERROR;
    {
        Stmt find(db_, "SELECT id, alias, finished, seen = 0 AND EXISTS "
                       "(SELECT 1 FROM scores WHERE player = players.id) FROM players WHERE pubkey = ?");
        find.blob(1, publicKey);
        found = find.step();
        if (found == SQLITE_ROW) {
            stored.result = SignIn::Result::Ok;
            stored.id = find.columnText(0);
            stored.alias = find.columnText(1);
            finished = find.columnInt(2);
            if (finished == 0 && find.columnInt(3) != 0) finished = 1;
            stored.finished = finished != 0;
            stored.veteran = finished == 1;
        }
    }
    const bool known = stored.result == SignIn::Result::Ok;
    if (storedOnly && (!known || stored.alias != alias)) {
        if (writable) exec("ROLLBACK");
        const bool read = found == SQLITE_ROW || found == SQLITE_DONE;
        out.result = read ? SignIn::Result::NotStored : SignIn::Result::Failed;
        return out;
    }
    const std::string id = known ? stored.id : newId;
    // Taken when another player holds any of the alias's keys.
    int held = SQLITE_DONE;
    Stmt holder(db_, "SELECT 1 FROM alias_keys WHERE norm = ? AND id <> ?");
    for (const auto& key : aliasKeys) {
        if ((held = holder.reset().text(1, key).text(2, id).step()) != SQLITE_DONE) break;
    }
    bool ok = writable && held == SQLITE_DONE;
    if (held == SQLITE_ROW) {
        out.result = SignIn::Result::AliasTaken;
    } else if (!known && !mayRegister) {
        out.result = SignIn::Result::NotRegistered;
        ok = false;
    } else if (ok && known) {
        ok = Stmt(db_, "UPDATE players SET alias = ?, norm = NULL, seen = ?, finished = ? WHERE id = ?")
                 .text(1, alias).integer(2, unixNow()).integer(3, finished).text(4, id).run() &&
             Stmt(db_, "DELETE FROM alias_keys WHERE id = ?").text(1, id).run();
    } else if (ok) {
        ok = Stmt(db_, "INSERT INTO players (id, pubkey, alias, seen) VALUES (?, ?, ?, ?)")
                 .text(1, id).blob(2, publicKey).text(3, alias).integer(4, unixNow()).run();
    }
    if (ok) {
        Stmt insert(db_, kInsertKey);
        ok = insertKeys(insert, id, aliasKeys);
    }
    if (ok && exec("COMMIT")) {
        out.result = SignIn::Result::Ok;
        out.id = id;
        out.alias = alias;
        if (known && stored.alias != alias) out.was = stored.alias;
        out.finished = stored.finished;
        out.veteran = stored.veteran;
        out.registered = !known;
        return out;
    }
    if (writable) exec("ROLLBACK");
    // A known player whose sign-in cannot be written (a full disk, say) signs in all the same,
    // under the alias stored; the time and the new alias wait for a sign-in that is written.
    if (known && out.result == SignIn::Result::Failed) return stored;
    return out;
}

Storage::PhotoResult SqliteStorage::setPhoto(const std::string& player, const std::string& photo,
                                             const std::string& digest, std::size_t maxTotal) {
    std::size_t before = 0;
    {
        Stmt old(db_, "SELECT COALESCE(length(photo), 0) FROM players WHERE id = ?");
        old.text(1, player);
        if (old.step() != SQLITE_ROW) return PhotoResult::Failed;
        before = static_cast<std::size_t>(old.columnInt(0));
    }
    const std::size_t after = photoBytes_ - std::min(before, photoBytes_) + photo.size();
    if (photo.size() > before && after > maxTotal) return PhotoResult::NoRoom;
    if (!Stmt(db_, "UPDATE players SET photo = ?, upload = ? WHERE id = ?")
             .blob(1, photo).blob(2, digest).text(3, player).run()) {
        return PhotoResult::Failed;
    }
    photoBytes_ = after;
    return PhotoResult::Ok;
}

std::string SqliteStorage::photoDigest(const std::string& player) {
    Stmt s(db_, "SELECT upload FROM players WHERE id = ?");
    s.text(1, player);
    return s.step() == SQLITE_ROW ? s.columnBlob(0) : "";
}

bool SqliteStorage::markFinished(const std::vector<std::string>& players, bool acrossNetworks) {
    const char* sql = acrossNetworks
                          ? "UPDATE players SET finished = 1 WHERE id = ? AND finished <> 1"
                          : "UPDATE players SET finished = 2 WHERE id = ? AND finished = 0";
    bool ok = true;
    for (const auto& id : players) ok = Stmt(db_, sql).text(1, id).run() && ok;
    return ok;
}

std::size_t SqliteStorage::expire(std::int64_t seenBefore) {
    // Seen 0: a player of a schema-1 file not seen since the upgrade. A player with a
    // leaderboard entry or an achievement stays, whatever else.
    Stmt gone(db_, "DELETE FROM players WHERE finished = 0 AND seen < ?1 AND (seen > 0 OR ?2 < ?1) "
                   "AND pubkey IS NOT NULL "
                   "AND NOT EXISTS (SELECT 1 FROM scores WHERE player = players.id) "
                   "AND NOT EXISTS (SELECT 1 FROM achievements WHERE player = players.id)");
    if (!gone.integer(1, seenBefore).integer(2, upgradedAt_).run()) return 0;
    const auto removed = static_cast<std::size_t>(sqlite3_changes(db_));
    if (removed > 0) exec("DELETE FROM alias_keys WHERE id NOT IN (SELECT id FROM players)");
    if (removed > 0) countPhotos();
    return removed;
}

bool SqliteStorage::report(const std::string& board, const std::string& player,
                           std::int64_t value) {
    return Stmt(db_, "INSERT INTO scores (board, player, value) VALUES (?, ?, ?) "
                     "ON CONFLICT (board, player) DO UPDATE SET value = excluded.value "
                     "WHERE excluded.value > scores.value")
        .text(1, board).text(2, player).integer(3, value).run();
}

bool SqliteStorage::achieve(const std::string& player, const std::string& id, double percent) {
    return Stmt(db_, "INSERT INTO achievements (player, id, percent) VALUES (?, ?, ?) "
                     "ON CONFLICT (player, id) DO UPDATE SET percent = excluded.percent "
                     "WHERE excluded.percent > achievements.percent")
        .text(1, player).text(2, id).real(3, percent).run();
}

bool SqliteStorage::scores(const std::string& board, const std::string& player,
                           std::size_t limit, std::vector<ScoreEntry>& top,
                           std::optional<ScoreEntry>& own) {
    Stmt list(db_, "SELECT s.player, COALESCE(p.alias, s.player), s.value FROM scores s "
                   "LEFT JOIN players p ON p.id = s.player WHERE s.board = ? "
                   "ORDER BY s.value DESC, s.player ASC LIMIT ?");
    list.text(1, board).integer(2, static_cast<std::int64_t>(limit));
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        top.push_back({list.columnText(0), list.columnText(1),
                       static_cast<std::int64_t>(top.size() + 1), list.columnInt(2)});
    }
    if (rc != SQLITE_DONE) return false;
    Stmt mine(db_, "SELECT s.value, COALESCE(p.alias, s.player), "
                   "(SELECT count(*) FROM scores o WHERE o.board = s.board AND "
                   "(o.value > s.value OR (o.value = s.value AND o.player < s.player))) "
                   "FROM scores s LEFT JOIN players p ON p.id = s.player "
                   "WHERE s.board = ? AND s.player = ?");
    mine.text(1, board).text(2, player);
    rc = mine.step();
    if (rc == SQLITE_ROW) {
        own = ScoreEntry{player, mine.columnText(1), mine.columnInt(2) + 1, mine.columnInt(0)};
        return true;
    }
    return rc == SQLITE_DONE;
}

bool SqliteStorage::achievements(const std::string& player, std::vector<AchievementEntry>& out) {
    Stmt s(db_, "SELECT id, percent FROM achievements WHERE player = ? ORDER BY id");
    s.text(1, player);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back({s.columnText(0), s.columnReal(1)});
    return rc == SQLITE_DONE;
}

bool SqliteStorage::onLeaderboard(const std::string& player) {
    Stmt s(db_, "SELECT 1 FROM scores WHERE player = ? LIMIT 1");
    s.text(1, player);
    return s.step() == SQLITE_ROW;
}

std::optional<std::pair<std::string, std::size_t>> SqliteStorage::playerSize(
    const std::string& id) {
    const std::string sql =
        std::string("SELECT alias, CASE WHEN ") + kOldPhoto + " THEN 0 ELSE length(photo) END FROM players WHERE id = ?";
    Stmt s(db_, sql.c_str());
    s.text(1, id);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return std::pair{s.columnText(0), static_cast<std::size_t>(s.columnInt(1))};
}

std::optional<PlayerCard> SqliteStorage::player(const std::string& id) {
    const std::string sql =
        std::string("SELECT alias, CASE WHEN ") + kOldPhoto + " THEN NULL ELSE photo END FROM players WHERE id = ?";
    Stmt s(db_, sql.c_str());
    s.text(1, id);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return PlayerCard{id, s.columnText(0), s.columnBlob(1)};
}

}  // namespace server
