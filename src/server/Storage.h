#pragma once
// What the service keeps across runs: players (public key, alias, photo), leaderboard
// entries and achievements. The service talks to it only through this interface, from one
// storage thread; a bigger host replaces the SQLite file behind it with a server database.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

/// One leaderboard entry as read.
struct ScoreEntry {
    std::string player, alias;
    std::int64_t rank = 0, value = 0;
};

/// One achievement of a player.
struct AchievementEntry {
    std::string id;
    double percent = 0;
};

/// A player as `players` shows it.
struct PlayerCard {
    std::string id, alias, photo;
};

/// The durable state of the game network. Every call runs a single statement or one
/// transaction; writes return false (and change nothing) when they fail.
class Storage {
public:
    virtual ~Storage() = default;

    /// What a sign-in found or made.
    struct SignIn {
        enum class Result { Ok, AliasTaken, Failed } result = Result::Failed;
        std::string id, alias;
    };
    /// Signs in the holder of `publicKey`: a known key keeps its player id, a new one is
    /// registered as `newId`. A non-empty `alias` (with its comparison key `aliasKey`) replaces
    /// the player's alias unless another player holds it; `photo` replaces its photo.
    virtual SignIn signIn(const std::string& publicKey, const std::string& newId,
                          const std::string& alias, const std::string& aliasKey,
                          const std::string& photo) = 0;

    /// Keeps `value` as the player's entry on `board` when it beats the one there.
    virtual bool report(const std::string& board, const std::string& player,
                        std::int64_t value) = 0;
    /// Keeps `percent` for the player's achievement `id` when it beats the one there.
    virtual bool achieve(const std::string& player, const std::string& id, double percent) = 0;

    /// The best `limit` entries of `board`, best first, and `player`'s own entry (if any).
    virtual bool scores(const std::string& board, const std::string& player, std::size_t limit,
                        std::vector<ScoreEntry>& top, std::optional<ScoreEntry>& own) = 0;
    /// The player's achievements.
    virtual bool achievements(const std::string& player,
                              std::vector<AchievementEntry>& out) = 0;
    /// True when the player has an entry on some leaderboard.
    virtual bool onLeaderboard(const std::string& player) = 0;
    /// Alias and photo size of a player; nothing for an unknown one.
    virtual std::optional<std::pair<std::string, std::size_t>> playerSize(
        const std::string& id) = 0;
    /// Alias and photo of a player; nothing for an unknown one.
    virtual std::optional<PlayerCard> player(const std::string& id) = 0;
};

}  // namespace server
