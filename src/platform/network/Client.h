#pragma once
// The client of the game network: one connection to the service, plain TCP or TLS. It never
// blocks and never calls back from another thread: connect() and the requests only start
// work; the I/O, the replies' completions and the service's events run inside poll(), on the
// thread that calls it (the game's frame), a bounded amount per call. Everything the service
// sends is checked before anything acts on it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Crypto.h"
#include "platform/network/Endpoint.h"
#include "platform/network/LinkWatch.h"
#include "platform/network/Records.h"

namespace platform::network {

/// Most messages one poll() handles.
inline constexpr int kPollMessages = 64;
/// Time after which one poll() stops handling messages.
inline constexpr std::chrono::microseconds kPollTime{2000};
/// Time a request waits for its reply before it fails.
inline constexpr std::chrono::seconds kRequestTimeout{30};
/// Time from connect() within which the service's welcome must arrive.
inline constexpr std::chrono::seconds kWelcomeTimeout{15};
/// Most requests waiting for a reply; past it a request fails at once.
inline constexpr std::size_t kMaxPendingRequests = 256;

/// A connection to the service.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Starts connecting (name lookup, TCP, TLS handshake with certificate and host-name check
    /// against the system store or `where.caFile`) without blocking; poll() drives it. Failure
    /// arrives as a Lost event. An earlier connection is closed first, without a Lost event.
    void connect(const Endpoint& where);
    /// True when the connection is up and the service's welcome has arrived.
    bool connected() const;
    /// Closes without a Lost event; waiting requests fail in the next poll().
    void close();
    /// Sets the silences the client watches for once signed in (LinkWatch's by default).
    void setLinkWatch(const LinkWatch& watch);
    /// True when signed in and nothing has come from the service for longer than the watch's
    /// `doubtful` time: the link may be dead. Past `dead`, poll() closes it as lost, and a
    /// request unanswered in kRequestTimeout while the link is in doubt does the same.
    bool linkDoubtful() const;

    /// Signs in with `key` (after the welcome's nonce has come, by signing
    /// net::loginMessage); `done` gets the outcome. Requests made meanwhile wait for it. Once
    /// signed in, `photo` (PNG bytes; none when empty) goes as the first request; a refusal
    /// of it is said once on stderr.
    void authenticate(const ::net::KeyPair& key, const std::string& alias, const std::string& photo,
                      std::function<void(const SignIn&)> done);
    /// Looks for a two-player match: through the invitation `invite` when not empty, else by
    /// inviting `recipient` when not empty, else with any other player looking. `done(ok,
    /// error, reason)` says whether the search runs, and when not why (`reason` is the
    /// service's refusal code, "unreachable" when no answer came, "" for an answer not
    /// understood); the match itself comes as MatchFound.
    void findMatch(const std::string& invite, const std::string& recipient,
                   std::function<void(bool ok, const std::string& error, const std::string& reason)> done);
    /// Stops looking (and withdraws a sent invitation).
    void cancelFind();
    /// Turns an invitation down; its sender hears FindFailed with reason "declined", or
    /// "busy" when `busy`.
    void declineInvite(const std::string& invite, bool busy = false);
    /// Sends bytes to every other player of `match`, in order and reliably while connected;
    /// false when not connected or the message is too large.
    bool sendToAll(const std::string& match, const std::vector<std::uint8_t>& data);
    /// Leaves `match`; later events about it are ignored.
    void leaveMatch(const std::string& match);
    /// Loads players by id; nothing on failure.
    void lookupPlayers(const std::vector<std::string>& ids,
                       std::function<void(std::optional<std::vector<PlayerInfo>>)> done);
    /// Reads a leaderboard; nothing on failure.
    void loadScores(const std::string& board,
                    std::function<void(std::optional<LeaderboardRead>)> done);
    /// Reports a score (the leaderboard keeps each player's best).
    void reportScore(const std::string& board, std::int64_t value,
                     std::function<void(Delivery)> done = {});
    /// Reports an achievement's progress (0..100; the best is kept).
    void reportAchievement(const std::string& id, double percent,
                           std::function<void(Delivery)> done = {});
    /// Lists the local player's achievements; nothing on failure.
    void loadAchievements(std::function<void(std::optional<std::vector<Achievement>>)> done);

    /// Receives the service's events (run inside poll()). A connection closed because the
    /// same player signed in on another is told as Replaced, in place of Lost.
    void setEventHandler(std::function<void(const Event&)> handler);
    /// Runs the ready I/O, then handles at most kPollMessages messages or kPollTime of them,
    /// with their completions and events; also the failures of requests made since the last
    /// call and the loss of the connection. Never blocks; the rest waits for the next call.
    void poll();
    /// Waits up to `timeoutMs` for something to handle (tests and tools); true when there is.
    bool waitReadable(int timeoutMs) const;
    /// Bytes held for reading and writing (tests and tools).
    std::size_t bufferedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::network
