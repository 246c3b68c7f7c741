#pragma once
// What the game network's client hands to the game: players, scores, achievements, events
// and request outcomes, already checked and typed.

#include <cstdint>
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

/// What the service said as it closed the connection (its `bye`, sent in place of the welcome
/// when it refuses one): its reason code and its own words; both empty when it said nothing.
struct Closing {
    std::string reason;
    std::string error;
};

/// The outcome of a sign-in.
struct SignIn {
    bool ok = false;
    std::string id;     ///< the service's id of the player (when ok)
    std::string alias;  ///< the alias the service holds (when ok)
    std::string reason; ///< the refusal code of the service, or "unreachable"
    std::string error;  ///< text to show the player
    Closing closing;    ///< the service's `bye` when it closed the connection before the answer
    std::string was = {};  ///< the alias the sign-in replaced when the service renamed the player
};

/// What became of a report: a refused one is dropped; one not delivered may be sent again.
enum class Delivery { Acknowledged, Refused, NotDelivered };

/// Something the service told the client without being asked.
struct Event {
    enum class Kind {
        MatchFound,   ///< a match was made: `match`, the other `players`, `expected`
        Data,         ///< match data from `player` in `match`
        PlayerState,  ///< `player` of `match` is now `state` (1 connected, 2 disconnected)
        Invitation,   ///< `player` (`alias`) invites the local player: `invite`
        FindFailed,   ///< the running search or invitation ended without a match: `error`,
                      ///< `reason` ("declined", "busy", or another code of the service)
        InvitationWithdrawn,  ///< the invitation `invite` sent to the local player ended
                              ///< unanswered: `reason` ("cancelled", "timeout", "gone")
        Lost,         ///< the connection to the service is gone: `error`, and in `reason` a
                      ///< shorter form for the player when there is one (a refused certificate)
        Replaced,     ///< the service closed the connection because the same player signed in
                      ///< on another one: `error`
        PhotoRefused, ///< the service did not take the local player's photo: `error`, `reason`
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
    std::string reason;
    Closing closing;  ///< Lost, Replaced: the service's `bye`, when it sent one
};

}  // namespace platform::network
