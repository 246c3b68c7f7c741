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
        enum class Result { Ok, AliasTaken, NotRegistered, NotStored, Failed } result = Result::Failed;
        std::string id, alias;
        std::string was;          ///< the alias this sign-in replaced (a known key renamed), else ""
        bool registered = false;  ///< the key was new and is now registered
        bool finished = false;    ///< the player has finished a match before
        bool veteran = false;     ///< ... against a player of another network
    };
    /// Signs in the holder of `publicKey`: a known key keeps its player id, a new one is
    /// registered as `newId` when `mayRegister` (else NotRegistered, and nothing is stored).
    /// A non-empty `alias` (with its comparison keys `aliasKeys`) replaces the player's alias
    /// unless another player holds any of those keys. `storedOnly`: the alias is taken only as
    /// the key's stored alias, unchanged (else NotStored, and nothing is stored). The sign-in's
    /// time is kept for expiry; a known key whose sign-in cannot be written signs in all the
    /// same, under its stored alias.
    virtual SignIn signIn(const std::string& publicKey, const std::string& newId,
                          const std::string& alias, const std::vector<std::string>& aliasKeys,
                          bool mayRegister, bool storedOnly) = 0;

    /// What became of a photo.
    enum class PhotoResult { Ok, NoRoom, Failed };
    /// Replaces the player's photo (`photo` empty: removes it) and the digest of the upload it
    /// was made from, unless the photos of all players would then pass `maxTotal` bytes.
    virtual PhotoResult setPhoto(const std::string& player, const std::string& photo,
                                 const std::string& digest, std::size_t maxTotal) = 0;
    /// The digest of the upload the player's photo was made from; empty when none.
    virtual std::string photoDigest(const std::string& player) = 0;
    /// Marks the players as having finished a match; `acrossNetworks`: against a player of
    /// another network (what earns a kept slot).
    virtual bool markFinished(const std::vector<std::string>& players, bool acrossNetworks) = 0;
    /// Removes the players who never finished a match, hold no leaderboard entry or
    /// achievement, and have not signed in since `seenBefore` (seconds since the epoch); how
    /// many went.
    virtual std::size_t expire(std::int64_t seenBefore) = 0;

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

    /// Does one bounded step of the work an upgrade of the stored data left to do while the
    /// service serves; false once nothing is left.
    virtual bool upgradeStep() { return false; }
    /// Whether an upgrade of the stored data left work for upgradeStep.
    virtual bool upgradePending() const { return false; }
};

}  // namespace server
