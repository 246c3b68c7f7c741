#pragma once
// The service's storage in one SQLite file (network.db, WAL mode). The file is marked as the
// service's own (application_id); a file without that mark that holds anything is foreign
// and is never written to.

#include <memory>
#include <string>

#include "server/Storage.h"

struct sqlite3;

namespace server {

/// What the old stand-in service's network.json held, as imported.
struct LegacyState {
    struct Score {
        std::string board, player, alias;
        std::int64_t value = 0;
    };
    struct Achievement {
        std::string player, id;
        double percent = 0;
    };
    std::vector<Score> scores;
    std::vector<Achievement> achievements;
};

/// Storage in a SQLite database file.
class SqliteStorage : public Storage {
public:
    /// Opens (or creates) `path`; nothing, with `error` set, when the file is not the service's
    /// database or cannot be opened.
    static std::unique_ptr<SqliteStorage> open(const std::string& path, std::string& error);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    /// True once the old service's state has been imported into this file.
    bool legacyImported();
    /// Imports the old service's state and marks the import done, in one transaction.
    bool importLegacy(const LegacyState& state);

    SignIn signIn(const std::string& publicKey, const std::string& newId,
                  const std::string& alias, const std::vector<std::string>& aliasKeys,
                  bool mayRegister, bool storedOnly) override;
    PhotoResult setPhoto(const std::string& player, const std::string& photo,
                         const std::string& digest, std::size_t maxTotal) override;
    std::string photoDigest(const std::string& player) override;
    bool markFinished(const std::vector<std::string>& players, bool acrossNetworks) override;
    std::size_t expire(std::int64_t seenBefore) override;
    bool report(const std::string& board, const std::string& player,
                std::int64_t value) override;
    bool achieve(const std::string& player, const std::string& id, double percent) override;
    bool scores(const std::string& board, const std::string& player, std::size_t limit,
                std::vector<ScoreEntry>& top, std::optional<ScoreEntry>& own) override;
    bool achievements(const std::string& player, std::vector<AchievementEntry>& out) override;
    bool onLeaderboard(const std::string& player) override;
    std::optional<std::pair<std::string, std::size_t>> playerSize(const std::string& id) override;
    std::optional<PlayerCard> player(const std::string& id) override;
    /// Encodes again a bounded batch of the photos a schema-1 file held as the clients sent
    /// them, keeping the digest of each upload, and empties the alias keys a schema-2 file kept
    /// in its rows; false once none is left.
    bool upgradeStep() override;
    bool upgradePending() const override { return oldPhotos_ || oldKeys_; }

private:
    explicit SqliteStorage(sqlite3* db) : db_(db) {}
    bool exec(const char* sql);
    bool rekeyAliases();
    bool stopUpgrade();
    bool migrate();
    bool countPhotos();
    bool readUpgrade();
    sqlite3* db_;
    std::size_t photoBytes_ = 0;      // photos of all players together
    std::int64_t upgradedAt_ = 0;     // when a schema-1 file was upgraded (seconds), or 0
    bool oldPhotos_ = false;          // photos of a schema-1 file wait to be encoded again
    bool oldKeys_ = false;            // rows of a schema-2 file still hold their old alias key
    std::int64_t upgradeCursor_ = 0;  // the last row encoded again by this run
};

}  // namespace server
