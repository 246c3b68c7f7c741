#pragma once
// The client of the stand-in game network: one connection to the loopback service. It never
// calls back from another thread: requests are written at once, and their completions and
// the service's events run inside poll(), on the thread that calls it (the game's frame).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::network {

/// A player as the lookup returns it.
struct PlayerInfo {
    std::string id;
    std::string alias;
    std::string photo;  ///< the photo's file bytes (PNG), empty when the player has none
};

/// One leaderboard entry; ranks count from 1.
struct Score {
    std::string player;
    std::string alias;
    std::int64_t rank = 0;
    std::int64_t value = 0;
};

/// A leaderboard read: every entry, best first, and the local player's when there is one.
struct LeaderboardRead {
    std::vector<Score> scores;
    std::optional<Score> local;
};

/// One reported achievement of the local player.
struct Achievement {
    std::string id;
    double percent = 0;
};

/// Something the service told the client without being asked.
struct Event {
    enum class Kind {
        MatchFound,   ///< a match was made: `match`, the other `players`, `expected`
        Data,         ///< match data from `player` in `match`
        PlayerState,  ///< `player` of `match` is now `state` (1 connected, 2 disconnected)
        Invitation,   ///< `player` (`alias`) invites the local player: `invite`
        FindFailed,   ///< the running search or invitation ended without a match: `error`
        Lost,         ///< the connection to the service is gone: `error`
    };
    Kind kind = Kind::Lost;
    std::string match;
    std::vector<std::string> players;
    int expected = 0;
    std::string player;
    std::string alias;
    std::string invite;
    std::vector<std::uint8_t> data;
    int state = 0;
    std::string error;
};

/// A connection to the service.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Connects to the service on 127.0.0.1:`port`; false with `error` set when unreachable.
    bool connect(std::uint16_t port, std::string& error);
    /// True while the connection is up.
    bool connected() const;

    /// Signs the local player in; `done(ok, error)`.
    void authenticate(const std::string& id, const std::string& alias, const std::string& photo,
                      std::function<void(bool, const std::string&)> done);
    /// Looks for a two-player match: through the invitation `invite` when not empty, else by
    /// inviting `recipient` when not empty, else with any other player looking. `done(ok,
    /// error)` says whether the search runs; the match itself comes as MatchFound.
    void findMatch(const std::string& invite, const std::string& recipient,
                   std::function<void(bool, const std::string&)> done);
    /// Stops looking (and withdraws a sent invitation).
    void cancelFind();
    /// Turns an invitation down; its sender hears FindFailed.
    void declineInvite(const std::string& invite);
    /// Sends bytes to every other player of `match`, in order and reliably while connected;
    /// false when not connected or the message is too large.
    bool sendToAll(const std::string& match, const std::vector<std::uint8_t>& data);
    /// Leaves `match`; the other players hear that this player disconnected.
    void leaveMatch(const std::string& match);
    /// Loads players by id; nothing on failure.
    void lookupPlayers(const std::vector<std::string>& ids,
                       std::function<void(std::optional<std::vector<PlayerInfo>>)> done);
    /// Reads a leaderboard; nothing on failure.
    void loadScores(const std::string& board,
                    std::function<void(std::optional<LeaderboardRead>)> done);
    /// Reports a score (the leaderboard keeps each player's best).
    void reportScore(const std::string& board, std::int64_t value,
                     std::function<void(bool)> done = {});
    /// Reports an achievement's progress (0..100; the best is kept).
    void reportAchievement(const std::string& id, double percent,
                           std::function<void(bool)> done = {});
    /// Lists the local player's achievements; nothing on failure.
    void loadAchievements(std::function<void(std::optional<std::vector<Achievement>>)> done);

    /// Receives the service's events (run inside poll()).
    void setEventHandler(std::function<void(const Event&)> handler);
    /// Reads what has arrived and runs its completions and events, on this thread; also
    /// the failures of requests made since the last call and the loss of the connection.
    void poll();
    /// Waits up to `timeoutMs` for something to read (tests and tools); true when there is.
    bool waitReadable(int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::network
