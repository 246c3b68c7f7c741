#pragma once
// The network benchmark's view of the service's database: the returning players it expects
// (written before the clients connect, so sign-ins are those of known keys, as after a
// restart, no registration limit applies and they hold the slots kept for returning players), and the leaderboard entries it kept (read
// read-only once the service has stopped).

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

/// A player the benchmark signs in as.
struct SeedPlayer {
    std::string id, publicKey, alias;
};

/// Adds `players` to the players of the database at `path` in one transaction (the service
/// made the file and its tables when it started); false with `error` set when it cannot.
inline bool seedPlayers(const std::string& path, const std::vector<SeedPlayer>& players, std::string& error) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The alias's comparison key is the service's to compute; it replaces this one at sign-in.
    // Returning players have finished matches before and were seen now.
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO players (id, pubkey, alias, norm, finished, seen) "
                                  "VALUES (?, ?, ?, ?, 1, strftime('%s', 'now'))",
                                  -1, &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < players.size(); ++i) {
        const auto& p = players[i];
        sqlite3_bind_text(insert, 1, p.id.data(), static_cast<int>(p.id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, p.publicKey.data(), static_cast<int>(p.publicKey.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, p.alias.data(), static_cast<int>(p.alias.size()), SQLITE_TRANSIENT);
        const std::string norm = "seed:" + p.id;
        sqlite3_bind_text(insert, 4, norm.data(), static_cast<int>(norm.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return ok;
}

/// Every entry of leaderboard `board`, by player id; nothing (and `error`) when the database
/// cannot be read.
inline bool storedScores(const std::string& path, const std::string& board,
                         std::unordered_map<std::string, std::int64_t>& out, std::string& error) {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "SELECT player, value FROM scores WHERE board = ?", -1, &select,
                                 nullptr) == SQLITE_OK;
    if (ok) sqlite3_bind_text(select, 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* player = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        out[player ? player : ""] = sqlite3_column_int64(select, 1);
    }
    ok = ok && rc == SQLITE_DONE;
    if (!ok) error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ok;
}

}  // namespace bench
