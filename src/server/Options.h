#pragma once
// What a game-network service is started with: where it listens and keeps its data, and the
// limits it holds every connection to. Every limit is a named default here; the program's
// command line can change the ones that matter to a host, tests shorten the time-outs.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <asio/ip/address.hpp>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "server/TokenBucket.h"

namespace server {

using Millis = std::chrono::milliseconds;

/// Default limits, each refused with a reason and logged once per connection.
namespace limits {
/// A connection that has not signed in within this time is closed.
inline constexpr Millis kHandshake{10'000};
/// Interval of the `ping` event to signed-in connections (games judge their link by it).
inline constexpr Millis kPing = net::kPingInterval;
/// A connection from which nothing arrives for this long is closed (`--silence`; a shorter
/// `--ping` leaves it): longer than a 30 s outage a game rides out, and than the 40 s after
/// which the game takes such a silent link as lost (platform/network/LinkWatch.h) however the
/// pings and pongs fell.
inline constexpr Millis kIdle{50'000};
/// A connection whose output makes no progress for this long is dropped.
inline constexpr Millis kStalledWrite{20'000};
/// An invitation left unanswered this long fails for its sender.
inline constexpr Millis kInvitation{60'000};
/// Random pairing waits this long after a player leaves a random match before it was played
/// out (see kFinishedMessages), however long it stayed; twice as long after each further
/// such leave, up to the ceiling; these leaves are forgotten after the memory.
inline constexpr Millis kLeaveCooldown{5'000};
inline constexpr Millis kMaxLeaveCooldown{300'000};
inline constexpr Millis kLeaveMemory{600'000};
/// Two players who met are not paired at random again for this long after their match began.
inline constexpr Millis kRematchGap{30'000};
/// An inviter may not invite the same player again for this long after a decline or a
/// withdrawal (after an unanswered invitation, for the invitation's own time); nor may any
/// other key from the inviter's source, so more keys do not bring that player more alerts.
inline constexpr Millis kInviteCooldown{10'000};
/// Pause of the listener when the process runs out of descriptors.
inline constexpr Millis kAcceptPause{200};
/// Connections in total, and from one source (an IPv4 address or an IPv6 /64). The players
/// behind one NAT (a household, a school, a cafe) share their source's slots, so the limit
/// per source is generous; what keeps one source from crowding the others out is that few of
/// its connections may be signing in at once (kGuestsPerAddress) and that each signed-in one
/// needs a key, registered at a bounded rate.
///
/// 4,000 in total: with the service's own files that fits the kernel's default hard descriptor
/// limit (4,096), and at about 1 ms of CPU per TLS sign-in (measured with bench_network) every
/// player signs in again within a few seconds after a restart: the game gives a connection 5 s.
inline constexpr std::size_t kConnections = 4000;
inline constexpr std::size_t kPerAddress = 64;
/// Connections not yet signed in from one source at once: a class of 40 starting its games
/// together over TLS, each connection in its handshake, fits. Past it (or past kPerAddress),
/// a connection of the source that has proven nothing long after its start makes room (see
/// kRoomAfter); when none has, a connection is told why, over TLS too (see kToldRefusals).
inline constexpr std::size_t kGuestsPerAddress = 48;
/// Refused TLS connections that are taken through their handshake to be told why, at once in
/// all (each holds a descriptor beyond kConnections) and, up to kGuestsPerAddress, per source;
/// past these they are closed without a word.
inline constexpr std::size_t kToldRefusals = 32;
/// Shares of kConnections: connections not yet signed in may take one eighth (past it, the
/// oldest of the busiest source makes room), and one quarter is kept for players who have
/// finished a match before against a player of another network (see kNetworkRegistrations):
/// the others (brand-new keys first) are refused, or dropped for them when not in a match,
/// once the rest is full.
inline constexpr double kGuestShare = 0.125;
inline constexpr double kVeteranShare = 0.25;
/// A match is played out when each player sent this many match messages (a game of four in
/// a row takes at least four moves of each player); it counts as finished for both when it
/// also lasted this long.
inline constexpr int kFinishedMessages = 4;
inline constexpr Millis kFinishedMatch{30'000};
/// New players (keys seen for the first time): per source and for the whole service, per
/// second and at once. A class of 40 registering within a minute fits a source's burst; one
/// source registers at most 80 players in an hour, then 30 an hour.
inline constexpr double kSourceRegistrations = 1.0 / 120;
inline constexpr double kSourceRegistrationBurst = 50;
inline constexpr double kRegistrations = 0.5;
inline constexpr double kRegistrationBurst = 300;
/// New players from one network (an IPv4 /24, an IPv6 /48: what one operator commonly holds
/// whole), per second and at once: two fifths of the service's rate and half its burst, so
/// that the sources of one network cannot take every registration between them, while 300
/// newcomers of one carrier's network arriving over 10 minutes are all in within 15. One
/// network registers at most 870 players in an hour, then 720 an hour.
inline constexpr double kNetworkRegistrations = 0.2;
inline constexpr double kNetworkRegistrationBurst = 150;
/// New players at once that the service shares out between networks: once fewer than this are
/// left in its bucket, a network may register one only while more are left than it registered
/// lately (a count halving every kRecentRegistrationsHalfLife seconds; when the largest count
/// is above the reserve, all are scaled so that it stands at the reserve). The networks that
/// took the most wait first, so that a few cannot take every registration; a network alone (a
/// carrier's 300 newcomers) never meets the reserve, since its own bucket leaves half the
/// service's burst.
inline constexpr double kNetworkReserve = 100;
inline constexpr double kRecentRegistrationsHalfLife = 3600;
/// Sources whose registrations (and photos) are tracked at once.
inline constexpr std::size_t kRegistrationSources = 65'536;
/// New photos decoded (a photo sent again unchanged is not): per source and for the whole
/// service, per second and at once. Decoding takes the storage thread for a few milliseconds.
/// The photos of a class or an office sent within a minute fit a source's burst.
inline constexpr double kSourcePhotos = 1.0 / 30;
inline constexpr double kSourcePhotoBurst = 50;
inline constexpr double kPhotos = 4;
inline constexpr double kPhotoBurst = 64;
/// All stored photos together, in bytes (some 40,000 photos at their largest).
inline constexpr std::size_t kPhotoSpace = 2048ull * 1024u * 1024u;
/// Players who never finished a match, hold no leaderboard entry or achievement and have not
/// signed in for this many days are removed, freeing their aliases; 0 keeps them.
inline constexpr int kExpireDays = 30;
/// How often the expiry runs.
inline constexpr Millis kExpirySweep{3'600'000};
/// TLS sessions resumable by session id, and how long a session (or ticket) stays resumable.
inline constexpr long kTlsSessionCache = 8192;
inline constexpr std::chrono::seconds kTlsSessionLifetime{2 * 3600};
/// Requests per second per connection (token bucket refill) and the bucket's size.
inline constexpr double kRate = 20.0;
inline constexpr double kBurst = 60.0;
/// A `pong` answering one of the last this many unanswered pings is free; any other pong
/// after sign-in is a request (it takes a token of the rate), and one before sign-in (no
/// ping was sent) is no request of the protocol: it closes its connection, a failure of its
/// source.
inline constexpr int kPingsOwed = 4;
/// Reading from a connection stops while its unsent output is above this mark.
inline constexpr std::size_t kOutputMark = 256u * 1024u;
/// A connection whose unsent output grows past this is dropped (a reader that does not read).
inline constexpr std::size_t kMaxOutput = 4u * 1024u * 1024u;
/// A connection's buffered input plus unsent output above this closes it.
inline constexpr std::size_t kConnectionMemory = 6u * 1024u * 1024u;
/// All connections' buffered input and output together above this closes the connection
/// that grows it.
inline constexpr std::size_t kTotalMemory = 256u * 1024u * 1024u;
/// Bytes each connection may buffer whatever the other connections hold.
inline constexpr std::size_t kOwnAllowance = 16u * 1024u;
/// Connections not yet signed in may hold at most this share of kTotalMemory together (the
/// rest is kept for signed-in players), and this many bytes per source: a login is under
/// 1 KiB, so a whole source's kGuestsPerAddress fit at once.
inline constexpr double kGuestMemoryShare = 0.25;
inline constexpr std::size_t kGuestBytesPerAddress = 64u * 1024u;
/// Longest line before sign-in: nothing large comes before the signature is checked (a
/// login is well under 1 KiB).
inline constexpr std::size_t kLoginLine = 4u * 1024u;
/// Longest line after sign-in.
inline constexpr std::size_t kRequestLine = 16u * 1024u;
/// Longest first line after sign-in, the one that may carry the player's photo.
inline constexpr std::size_t kPhotoLine = (net::kMaxPhoto + 2) / 3 * 4 + 1024u;
/// Largest `players` answer, in bytes.
inline constexpr std::size_t kMaxAnswer = 768u * 1024u;
/// Storage requests of one connection waiting for their commit before reading pauses.
inline constexpr std::size_t kPendingWrites = 8;
/// Refused requests that the game never sends (malformed, unknown, out of range, past the
/// request rate, a sign-in with a bad key, signature or alias, a second sign-in, a photo not
/// first or that does not decode, inviting oneself) on one connection before it is closed.
inline constexpr int kStrikes = 16;
/// A connection closed for its strikes bars for this long what they came from: its key when
/// it had signed in (the other players behind its address sign in meanwhile), else its
/// source. So signing in again and again to keep flooding costs the flooder the wait, not the
/// others. A key or source barred again waits twice as long each time, up to the ceiling;
/// its bars are forgotten after the memory.
inline constexpr Millis kStrikeOutPause{10'000};
inline constexpr Millis kMaxStrikeOutPause{3'600'000};
inline constexpr Millis kStrikeOutMemory{7'200'000};
/// Strikes of connections that never signed in count against their source too, across its
/// connections: 15 at once, then one every 4 s; the one past that bars the source (as does a
/// connection's own last strike), so failing a little on many connections is barred within
/// moments. A barred source's connections still sign in with a key whose signature checks
/// out, but each further strike closes its connection at once and bars the source longer.
/// Its connections start (with their welcome, or TLS handshake, each up to a millisecond of
/// the service's time) in turns, oldest first, 60 a second, and their signature checks 20 a
/// second: a class signing in again fits, an honest player waits behind no more than its
/// attacker's connections (about 100 of them in under 2 s), and a barred source costs the
/// service little however fast it connects and fails.
inline constexpr double kSourceFailures = 0.25;
inline constexpr double kSourceFailureBurst = kStrikes - 1;
inline constexpr double kBarredChecks = 20;
inline constexpr double kBarredCheckBurst = 20;
inline constexpr double kBarredTurns = 60;
inline constexpr double kBarredTurnBurst = 60;
/// Failures of the sources of one subscriber's network (an IPv6 /48) together, before the
/// whole network is barred as one source is: four sources' worth, so that a household or an
/// office is not barred for one failing /64, while a client that takes a fresh /64 for each
/// connection is barred after 60 failures. A barred network's connections start and have
/// their signatures checked in its own turns, as a barred source's do. An IPv4 /24 is counted
/// so too, but only for its connections that held a slot in silence (see kRoomAfter): a /24
/// is many subscribers', but none of theirs needs to hold slots it never uses.
inline constexpr double kNetworkFailures = 4 * kSourceFailures;
inline constexpr double kNetworkFailureBurst = 4 * kSourceFailureBurst;
/// When the slots of a source (kPerAddress, kGuestsPerAddress) are full, a new connection of
/// it takes the place of the one that has gone longest since its welcome (a TLS one's comes
/// after its handshake) with no sign-in under way, once that is longer than this grace: a game
/// signs in one round trip after its welcome, and 2 s covers the slowest links games play on
/// (a satellite link, a crowded mobile cell: up to 1.5 s). When the slots of all connections
/// signing in (kGuestShare) are full, they are shared between networks (an IPv4 /24, an IPv6
/// /48) by what each holds in silence, past its grace with no sign-in under way: a new
/// connection takes the place of such a connection of its own network from a source holding
/// more than its own, else of the oldest such connection of a network holding more such than
/// its own. A connection within its grace or signing in claims nothing, so the games of a class
/// starting together behind one address take the places of silent connections, however many
/// networks hold them. The connection closed counts as a failure of its source and of its
/// network (an IPv4 /24 too, see kNetworkFailures), as does one that times out (kHandshake)
/// holding a slot; so a client that holds slots with silent connections is soon barred, and
/// then its connections wait for their turns in line.
inline constexpr Millis kRoomAfter{2'000};
/// A network (an IPv4 /24, an IPv6 /48) one of whose connections held a slot in silence (closed
/// to make room, or timed out) has no connection of another network closed to make room for
/// its own for this long after: they take free slots, or its own network's. So a client
/// holding slots from many networks, each of which fails now and then, cannot close its own
/// connections for fresh ones as fast as they come of age, and the players of other networks
/// find slots to take. A network whose connections signed in lately more often than its slots
/// were held in silence (counts halving in this time) is not held, and its slot held in
/// silence is its source's failure alone: a school whose game on a slow link was closed is no
/// attacker.
inline constexpr Millis kSilentNetworkHold{60'000};
/// Connections signing in looked at, at most, for one to make room: a refusal costs little
/// however many networks hold the slots.
inline constexpr std::size_t kRoomLooks = 512;
/// Connections of a barred source (or network) waiting for their turn to start, at most:
/// they hold no slot while they wait, so the honest clients behind a barred address wait
/// their turn among its attacker's, oldest first, instead of being refused while the
/// attacker holds its slots. The line holds as many as the slots of connections signing in
/// (kGuestShare) and is shared between the sources and networks waiting in it: when it is
/// full, the newest waiting connection of the one with the most gives way to a connection of
/// one with at least two fewer.
inline constexpr std::size_t kParkedPerAddress = 4 * kPerAddress;
/// Sources whose failures are counted at once.
inline constexpr std::size_t kFailingSources = 65'536;
/// Log lines of one kind about one network (an IPv4 /24, an IPv6 /48, as registrations count
/// them: refused connections, sign-ins, refusals, closings, matches): the first in this
/// interval is written, the others are summed up in one line when it ends; 0 writes them all.
inline constexpr Millis kLogInterval{60'000};
/// Networks and kinds whose log lines are counted at once (past it, new ones count together).
inline constexpr std::size_t kLoggedSources = 65'536;
/// Lines about clients written in one kLogBudgetWindow, whatever their networks; the rest are
/// counted and said in one line when the window ends. At some 150 bytes a line, the log grows
/// by at most about 3 MB an hour, however many networks a flood comes from; 0 writes them all.
inline constexpr std::size_t kLogBudget = 300;
inline constexpr Millis kLogBudgetWindow{60'000};
/// Largest network.json of the old service that is imported.
inline constexpr std::size_t kMaxImport = 64u * 1024u * 1024u;
}  // namespace limits

/// How a service runs.
struct Options {
    /// Address and port to listen on; port 0 takes any free port (see Service::port()).
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    /// Folder of network.db (and of the old service's network.json, imported once).
    std::string dataDir;
    /// TLS certificate chain and private key (PEM); both empty for plain TCP.
    std::string tlsCert, tlsKey;
    /// Allows plain TCP on an address beyond loopback.
    bool insecure = false;
    /// Stop by itself after this long with no client connected; 0 never.
    Millis idleExit{0};

    Millis handshake = limits::kHandshake;
    Millis ping = limits::kPing;
    Millis idle = limits::kIdle;
    Millis stalledWrite = limits::kStalledWrite;
    Millis invitation = limits::kInvitation;
    Millis acceptPause = limits::kAcceptPause;
    Millis leaveCooldown = limits::kLeaveCooldown;
    Millis maxLeaveCooldown = limits::kMaxLeaveCooldown;
    Millis rematchGap = limits::kRematchGap;
    Millis inviteCooldown = limits::kInviteCooldown;
    Millis strikeOutPause = limits::kStrikeOutPause;
    Millis maxStrikeOutPause = limits::kMaxStrikeOutPause;
    FailureRates failures{limits::kSourceFailures, limits::kSourceFailureBurst, limits::kBarredChecks,
                          limits::kBarredCheckBurst, limits::kBarredTurns, limits::kBarredTurnBurst,
                          limits::kNetworkFailures, limits::kNetworkFailureBurst};
    Millis roomAfter = limits::kRoomAfter;
    Millis logInterval = limits::kLogInterval;
    std::size_t logBudget = limits::kLogBudget;
    std::size_t maxConnections = limits::kConnections;
    std::size_t maxPerAddress = limits::kPerAddress;
    std::size_t guestsPerAddress = limits::kGuestsPerAddress;
    double guestShare = limits::kGuestShare;
    double veteranShare = limits::kVeteranShare;
    Millis finishedMatch = limits::kFinishedMatch;
    BucketRates registrations{limits::kSourceRegistrations, limits::kSourceRegistrationBurst,
                              limits::kRegistrations,       limits::kRegistrationBurst,
                              limits::kNetworkRegistrations, limits::kNetworkRegistrationBurst,
                              limits::kNetworkReserve,       limits::kRecentRegistrationsHalfLife};
    BucketRates photos{limits::kSourcePhotos, limits::kSourcePhotoBurst, limits::kPhotos,
                       limits::kPhotoBurst};
    std::size_t photoSpace = limits::kPhotoSpace;
    int expireDays = limits::kExpireDays;
    Millis expirySweep = limits::kExpirySweep;
    double rate = limits::kRate;
    double burst = limits::kBurst;
    std::size_t outputMark = limits::kOutputMark;
    std::size_t maxOutput = limits::kMaxOutput;
    std::size_t connectionMemory = limits::kConnectionMemory;
    std::size_t totalMemory = limits::kTotalMemory;
    std::size_t maxAnswer = limits::kMaxAnswer;

    /// Where log lines go (one per sign-in, match, refusal and error); stderr when empty, each
    /// line with the time in front unless stderr is the journal (see stderrLog()).
    std::function<void(const std::string&)> log;
    /// Tests and benchmarks: the address each client is taken to come from, given its own (so
    /// that one machine stands for clients of many networks); its own when empty.
    std::function<asio::ip::address(const asio::ip::address&)> clientAddress;
    /// Set from another thread (a signal) to abandon a start in progress.
    const std::atomic<bool>* cancel = nullptr;
};

}  // namespace server
