#pragma once
// Reading and writing network.db from a test, as another program (or an older service) would.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace servertest {

/// The first column of the first row of `sql` on the file `db` (opened read-only); -1 when
/// it cannot be read.
inline std::int64_t count(const std::string& db, const char* sql) {
    sqlite3* h = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            n = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return n;
}

/// The blob in the first column of the first row of `sql`; empty when none.
inline std::string blob(const std::string& db, const char* sql) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
            sqlite3_column_blob(s, 0)) {
            out.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return out;
}

/// Runs `sql` (several statements) on the file `db`, creating it when missing; `blobs` are
/// bound to the ?1, ?2... of a single statement when given.
inline bool write(const std::string& db, const char* sql, const std::vector<std::string>& blobs = {}) {
    sqlite3* h = nullptr;
    bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK;
    if (ok && blobs.empty()) {
        ok = sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    } else if (ok) {
        sqlite3_stmt* s = nullptr;
        ok = sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < blobs.size(); ++i) {
            sqlite3_bind_blob(s, int(i + 1), blobs[i].data(), int(blobs[i].size()), SQLITE_TRANSIENT);
        }
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return ok;
}

/// Makes `db` a file of the service's first layout (schema 1), with no player yet.
inline bool writeFirstLayout(const std::string& db) {
    return write(db, R"(PRAGMA application_id = 1480674390; PRAGMA user_version = 1;
        CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
        CREATE TABLE players (id TEXT PRIMARY KEY, pubkey BLOB UNIQUE, alias TEXT NOT NULL,
                              norm TEXT UNIQUE, photo BLOB);
        CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL, value INTEGER NOT NULL,
                             PRIMARY KEY (board, player));
        CREATE TABLE achievements (player TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL,
                                   PRIMARY KEY (player, id));)");
}

/// Photos of a first-layout file that wait to be encoded again.
inline const char* const kOldPhotos = "SELECT count(*) FROM players WHERE photo IS NOT NULL AND upload IS NULL";

}  // namespace servertest
