#pragma once
// The game network's players, matches and invitations: takes the requests of every
// connection, answers them, relays match data, and hands leaderboard, achievement and player
// reads and writes to the storage thread. Runs on the service's one event-loop thread.

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/AddressBars.h"
#include "server/Connection.h"
#include "server/LogBudget.h"
#include "server/Pairing.h"
#include "server/Request.h"
#include "server/Source.h"
#include "server/SourceLog.h"
#include "server/StorageWorker.h"

namespace server {

/// Every connection of a service and what its players do.
class Hub : public ConnectionOwner {
public:
    Hub(asio::io_context& io, const Options& options, StorageWorker& storage);
    ~Hub() override;

    /// Takes a freshly accepted socket, or turns it away when a connection limit is reached.
    void accept(asio::ip::tcp::socket socket, asio::ssl::context* tls);
    /// Time-outs, heartbeats and invitation expiry; called often by the service.
    void sweep(Clock::time_point now);
    /// Closes every connection (the service stops), telling no player of another's going.
    void closeAll();
    /// Connections open now.
    std::size_t connections() const { return conns_.size(); }
    /// Players signed in now.
    std::size_t signedIn() const { return players_.size(); }
    /// Bytes buffered by the connections.
    const MemoryBudget& budget() const { return budget_; }
    /// Writes one log line of the service's own (start, stop, running out of descriptors).
    void log(const std::string& line) const;
    /// Writes a log line of `kind` about `network` (Session::network), or counts it for the
    /// network's summary or when the log's budget for the minute is spent. A bar (kBarredKind)
    /// is always written, however many come; an error takes the share of the budget kept for it.
    void logFrom(const std::string& network, std::string_view kind, const std::string& line);
    /// Writes what the log has counted and not yet said (the service stops).
    void flushLog();

    void opened(Connection& c) override;
    void line(Connection& c, std::string_view text) override;
    void tooLong(Connection& c) override;
    void closed(Connection& c) override;

private:
    using json = nlohmann::json;
    struct Invite {
        std::string from, to, fromAlias, fromSource;
        Clock::time_point deadline;
    };
    struct Match {
        std::vector<std::string> players;
        Clock::time_point began;
        bool random = false;
        bool oneNetwork = false;  // all its players came from one network
    };
    // An invitation that ended without a match, kept a while for its invitee: accepting it
    // is refused with why, declining it again is no fault.
    struct EndedInvite {
        std::string id, reason, error;
        Clock::time_point until;
    };
    // A random seeker's place: the player and the ticket of the search that took it.
    struct Seeker {
        std::string id;
        std::uint64_t ticket = 0;
    };

    void handle(Connection& c, const Request& r);
    void send(Connection& c, const json& message);
    void reply(Connection& c, const std::optional<std::int64_t>& rid, json extra = json::object());
    void refuse(Connection& c, const std::optional<std::int64_t>& rid, const std::string& reason,
                const std::string& error);
    // Logs `text` once per connection and `reason`; its kind is `kind`, else the text up to
    // its first colon.
    void logOnce(Connection& c, const std::string& reason, const std::string& text, std::string_view kind = {});
    // A client closed and barred (its source or key): written whatever was logged of the
    // connection before, and past the budget: its kind is kBarredKind, whatever `text` says.
    void logBarred(Connection& c, const std::string& text);
    // A storage error, of the kind `what` ("a score could not be stored"): the first of a kind
    // in a minute is written as `line`, the others summed up.
    void logStorageError(const std::string& what, const std::string& line);
    bool takeToken(Connection& c);
    // A request of `c` that failed inside the service: logged, and `c` closed.
    void internalError(Connection& c, const std::exception& e);
    // Barred sources (HubBars.cpp). A strike of `c`, which never signed in, counted against its
    // source (and an IPv6 source's /48); `silent`: it held a slot and said nothing in time (closed
    // to make room, or timed out), which counts against its network whatever its kind, an IPv4
    // /24 too, and holds the network back (kSilentNetworkHold), unless the network signs in
    // (signsIn()). True when it closed `c` (its source or network is barred).
    bool failed(Connection& c, bool silent = false);
    // A line that is no request (not a JSON object, too long, or a pong before sign-in) from
    // `c`: before sign-in a failure of its source like any other strike, after it a bar of its
    // key as for its last strike; true when that closed `c`.
    bool noRequest(Connection& c);
    // noRequest(), then closes `c` saying `error` if that did not.
    void notARequest(Connection& c, const std::string& error);
    // Bars the key of signed-in `c`, longer each time, and logs it; the caller closes `c`.
    void barKey(Connection& c);
    // True when `c`, signing in with `r`, may have its signature checked now; false when it
    // comes from a barred source and waits its turn (it is signed in when it comes).
    bool signatureTurn(Connection& c, const Request& r);
    // True when `c`, from a source held by the bar of `key`, may start now; false when it waits
    // its turn (and for a slot), holding none meanwhile.
    bool startsNow(const std::shared_ptr<Connection>& c, const std::string& key);
    // Starts the waiting connections and checks the waiting sign-ins in their turns.
    void giveTurns(Clock::time_point now);
    // Gives the next turns soon, once.
    void waitTurn();
    // Gives turns, and logs what barred sources did since they were last written.
    void sweepBars(Clock::time_point now);
    // Writes, one line each, the failures of the barred sources not yet said whose last line
    // is at least `interval` old.
    void sayBarred(Clock::time_point now, Millis interval);
    // Refuses a request past the connection's rate; a strike.
    void refuseRate(Connection& c, const std::optional<std::int64_t>& rid);
    // Refuses a request that the game never sends, and counts it against the connection: the
    // strikes' last closes it.
    void refuseStrike(Connection& c, const std::optional<std::int64_t>& rid, const std::string& reason,
                      const std::string& error);
    // Runs `job` on the storage thread and `done` back here if `c` is still open; reading from
    // `c` pauses while too many of its jobs wait.
    void store(Connection& c, std::function<std::function<void(Connection&)>(Storage&)> job);

    // A storage write acknowledged to `c` once committed.
    void storeWrite(Connection& c, const std::optional<std::int64_t>& rid, const char* what,
                    std::function<bool(Storage&)> write);

    void login(Connection& c, const Request& r);
    void signedIn(Connection& c, const Storage::SignIn& result, const Request& r);
    void photo(Connection& c, const Request& r);

    // Connection slots (HubSlots.cpp): connections not signed in, players who never finished
    // a match against another network and the others each have their share.
    std::size_t guestSlots() const;
    std::size_t playerSlots() const;
    std::size_t newcomerSlots() const;
    // Why a connection is refused while the slots of connections signing in are full.
    static constexpr const char* kBusy = "the game network is busy; try again in a moment";
    // Empty when a connection from `source` of `network` may open (making room if need be),
    // else why not.
    std::string admitGuest(const std::string& source, const std::string& network);
    // Empty when a connection from `source` of `network` may take a slot now (making room if
    // need be).
    std::string slotFor(const std::string& source, const std::string& network);
    // The connection that gives way to one from `source` of `network` when the slots are full:
    // one holding its slot in silence (past its grace, no sign-in under way) of its own network
    // from a source holding more, else the oldest of another network holding more such than
    // `network` does; none else, and none of another network while `network` is held.
    Connection* roomFrom(const std::string& source, const std::string& network);
    // True when `network` takes no slot from another: one of its connections held a slot in
    // silence lately, and it does not sign in more than that.
    bool networkHeld(const std::string& network, Clock::time_point now) const;
    // True when the connections of `network` signed in lately more often than its connections
    // were closed holding a slot in silence: it is no network that holds slots it never uses.
    bool signsIn(const std::string& network, Clock::time_point now) const;
    // The grace of `c`, which is not signed in, runs from now (its welcome goes out).
    void restartGrace(Connection& c);
    // Empty when a connection held by the bar of `key` may wait for its turn, else why not.
    std::string admitParked(const std::string& key);
    // The connection of `source` that has gone longest since its start without a sign-in in
    // progress, when that is longer than a sign-in takes; none else.
    Connection* idleGuest(const std::string& source);
    // Closes `c`, which proved nothing, to make room for another connection (logged as `why`,
    // told `error`): a failure of its source and network.
    void makeRoom(Connection& c, const std::string& why, const std::string& error);
    // Takes a TLS connection refused with `c.session.refusal` through its handshake to say
    // so, while few such are under way; false when it is to be closed without a word.
    bool tellRefusal(const std::shared_ptr<Connection>& c);
    // A refused TLS connection told why has closed.
    void toldClosed(Connection& c);
    // True when a player signing in may stay (making room if need be); `veteran`: it has
    // finished a match against a player of another network.
    bool admitPlayer(bool veteran);
    bool newcomersFull() const;
    // A parked connection leaves the line (it starts, or it closed).
    void unpark(Connection& c);
    // `c` takes (`in`) or leaves a slot of connections signing in.
    void countGuest(Connection& c, bool in);
    void countOpened(Connection& c);
    void countSignedIn(Connection& c);
    void countClosed(Connection& c);
    // The players of `match`, which `leaver` leaves, when each sent enough match messages for
    // a whole game; else none.
    std::vector<Connection*> playedOut(Connection& leaver, const Match& match);
    // Marks the players of a match that ends as having finished one, when they played it.
    void matchEnded(Connection& leaver, const Match& match);
    // A score reported after a match: that match ended with a result, so the reporter has
    // finished one, however long it took.
    void resultReported(Connection& c);
    // Marks these players as having finished a match; `earnsSlot`: one against a player of
    // another network, which earns a kept slot.
    void finish(const std::vector<Connection*>& players, bool earnsSlot);
    // Removes the registrations that expired, now and then.
    void expireRegistrations(Clock::time_point now);
    void find(Connection& c, const Request& r);
    void invite(Connection& c, const Request& r);
    void acceptInvite(Connection& c, const Request& r);
    void decline(Connection& c, const Request& r);
    void relay(Connection& c, const Request& r);
    void players(Connection& c, const Request& r);
    void scores(Connection& c, const Request& r);
    void report(Connection& c, const Request& r);
    void achieve(Connection& c, const Request& r);
    void achievements(Connection& c, const Request& r);

    Connection* player(const std::string& id);
    std::string newId(char prefix);
    bool inMatch(const Connection& c) const;
    void makeMatch(Connection& a, Connection& b, bool random);
    void leaveMatch(Connection& c);
    void stopSeeking(Connection& c);
    // Random pairing: `c` seeks (it waits out its cool-down first), is paired with the oldest
    // seeker it did not just meet, or waits in the queue.
    void seekRandom(Connection& c);
    void pairRandom(Connection& c, Clock::time_point now);
    Connection* seeker(const Seeker& place);
    void sweepSeekers(Clock::time_point now);
    // Ends an invitation without a match and gives back what it was (nothing when it no
    // longer runs). `inviteId` by value: callers pass map entries that this erases.
    std::optional<Invite> takeInvite(std::string inviteId);
    // The inviter, if it still waits on `inviteId`, hears `findfailed`.
    void inviteFailed(const Invite& invite, const std::string& inviteId, const std::string& reason,
                      const std::string& error);
    // The invitee hears that `inviteId` was withdrawn (its alert closes); remembered as ended.
    void withdrawn(const Invite& invite, const std::string& inviteId, const std::string& reason,
                   const std::string& error, Millis cooldown);
    // Keeps the ended invitation for its invitee, and the inviter (and any key from its
    // source) from inviting it again for `cooldown`.
    void inviteEnded(const Invite& invite, const std::string& inviteId, const std::string& reason,
                     const std::string& error, Millis cooldown);
    void sweepInvites(Clock::time_point now);

    asio::io_context& io_;
    const Options& options_;
    StorageWorker& storage_;
    MemoryBudget budget_;
    std::unordered_map<Connection*, std::shared_ptr<Connection>> conns_;
    std::vector<std::shared_ptr<Connection>> lingering_;  // closing, flushing their bye
    // The service stops: connections close one after another, and no one is told of the
    // others going (a player still connected would take it for an opponent who left).
    bool stopping_ = false;
    std::unordered_map<std::string, std::size_t> perAddress_;  // connections per source
    std::unordered_map<std::string, std::size_t> guestsFrom_;  // not signed in, per source
    // Started connections per source (parked ones hold no slot and are not here).
    std::unordered_map<std::string, std::unordered_set<Connection*>> bySource_;
    std::unordered_map<std::string, std::size_t> parkedFrom_;  // parked, per bar key
    std::size_t parkedCount_ = 0;
    std::size_t guests_ = 0, newcomers_ = 0;
    // Connections signing in per network, oldest start first, and the networks by how many.
    std::unordered_map<std::string, std::set<std::pair<Clock::time_point, Connection*>>> guestsOf_;
    std::set<std::pair<std::size_t, std::string>> networksByGuests_;
    Cooldowns silentNetworks_;  // networks whose connections held slots in silence lately
    // Sign-ins (a signature that checked out) and closings of slots held in silence, per network,
    // lately (counts halving each kSilentNetworkHold).
    RecentCounts signIns_, silentCloses_;
    SourceBuckets registrations_, photos_;
    Clock::time_point nextExpiry_{}, nextPrune_{};
    std::unordered_map<std::string, Connection*> players_;
    std::unordered_map<std::string, Match> matches_;
    std::unordered_map<std::string, Invite> invites_;
    std::unordered_map<std::string, std::string> inviteTo_;  // invited player -> invitation
    std::unordered_map<std::string, EndedInvite> endedInvites_;  // by invitee
    Cooldowns inviteCooldowns_;  // inviter's key or source '\n' invitee
    GrowingWaits barredKeys_;  // keys whose signed-in connection was closed for its strikes
    AddressBars addressBars_;  // failures before sign-in per source, and the bars they earn
    // Sign-ins from barred sources waiting for a signature check, per barred source or
    // subscriber network, oldest first.
    struct CheckWaiting {
        std::weak_ptr<Connection> c;
        Request r;
    };
    std::unordered_map<std::string, std::deque<CheckWaiting>> checksWaiting_;
    // Connections from barred sources waiting to start, per barred source or subscriber
    // network, oldest first.
    std::unordered_map<std::string, std::deque<std::weak_ptr<Connection>>> parked_;
    asio::steady_timer turnsTimer_{io_};
    bool turnsDue_ = false;
    Clock::time_point nextBarsPrune_{};
    // Refused TLS connections in their handshake, to be told why; and how many per source.
    std::unordered_map<Connection*, std::shared_ptr<Connection>> told_;
    std::unordered_map<std::string, std::size_t> toldFrom_;
    SourceLog sourceLog_;  // by network
    LogBudget logBudget_;
    std::deque<Seeker> waiting_;                             // random seekers, oldest first
    std::vector<Seeker> cooling_;                            // seekers waiting out a cool-down
    Pairing pairing_;
    std::unordered_map<std::string, std::unordered_set<std::string>> opponents_;
    std::uint64_t nextId_ = 1;
    std::function<void(const std::string&)> write_;  // where log lines go
};

}  // namespace server
