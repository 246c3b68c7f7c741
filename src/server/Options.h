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

namespace server {

using Millis = std::chrono::milliseconds;

/// Default limits, each refused with a reason and logged once per connection.
namespace limits {
/// A connection that has not signed in within this time is closed.
inline constexpr Millis kHandshake{10'000};
/// Interval of the `ping` event to signed-in connections.
inline constexpr Millis kPing{15'000};
/// A connection from which nothing arrives for this long is closed.
inline constexpr Millis kIdle{45'000};
/// A connection whose output makes no progress for this long is dropped.
inline constexpr Millis kStalledWrite{20'000};
/// An invitation left unanswered this long fails for its sender.
inline constexpr Millis kInvitation{60'000};
/// A player who leaves a random match this soon after it began left it at once.
inline constexpr Millis kQuickLeave{10'000};
/// Random pairing waits this long after a player's first quick leave, twice as long after
/// each further one, up to the ceiling; quick leaves are forgotten after the memory.
inline constexpr Millis kQuickLeaveCooldown{5'000};
inline constexpr Millis kMaxQuickLeaveCooldown{300'000};
inline constexpr Millis kQuickLeaveMemory{600'000};
/// Two players who met are not paired at random again for this long after their match began.
inline constexpr Millis kRematchGap{30'000};
/// An inviter may not invite the same player again for this long after a decline or a
/// withdrawal (after an unanswered invitation, for the invitation's own time).
inline constexpr Millis kInviteCooldown{10'000};
/// Pause of the listener when the process runs out of descriptors.
inline constexpr Millis kAcceptPause{200};
/// Connections in total, and from one source address. 4,000 with the service's own files fit
/// the kernel's default hard descriptor limit (4,096), and at about 1 ms of CPU per TLS sign-in
/// (measured with bench_network) every player signs in again within a few seconds after a
/// restart: the game gives a connection 5 s.
inline constexpr std::size_t kConnections = 4000;
inline constexpr std::size_t kPerAddress = 32;
/// TLS sessions resumable by session id, and how long a session (or ticket) stays resumable.
inline constexpr long kTlsSessionCache = 8192;
inline constexpr std::chrono::seconds kTlsSessionLifetime{2 * 3600};
/// Requests per second per connection (token bucket refill) and the bucket's size.
inline constexpr double kRate = 20.0;
inline constexpr double kBurst = 60.0;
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
/// Longest line before sign-in (a login with the largest photo fits).
inline constexpr std::size_t kLoginLine = 400u * 1024u;
/// Longest line after sign-in (no request but the login carries a photo).
inline constexpr std::size_t kRequestLine = 16u * 1024u;
/// Largest `players` answer, in bytes.
inline constexpr std::size_t kMaxAnswer = 768u * 1024u;
/// Storage requests of one connection waiting for their commit before reading pauses.
inline constexpr std::size_t kPendingWrites = 8;
/// Failed sign-ins and malformed requests on one connection before it is closed.
inline constexpr int kStrikes = 16;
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
    Millis quickLeave = limits::kQuickLeave;
    Millis quickLeaveCooldown = limits::kQuickLeaveCooldown;
    Millis maxQuickLeaveCooldown = limits::kMaxQuickLeaveCooldown;
    Millis rematchGap = limits::kRematchGap;
    Millis inviteCooldown = limits::kInviteCooldown;
    std::size_t maxConnections = limits::kConnections;
    std::size_t maxPerAddress = limits::kPerAddress;
    double rate = limits::kRate;
    double burst = limits::kBurst;
    std::size_t outputMark = limits::kOutputMark;
    std::size_t maxOutput = limits::kMaxOutput;
    std::size_t connectionMemory = limits::kConnectionMemory;
    std::size_t totalMemory = limits::kTotalMemory;
    std::size_t maxAnswer = limits::kMaxAnswer;

    /// Where log lines go (one per sign-in, match, refusal and error); stderr when empty.
    std::function<void(const std::string&)> log;
    /// Set from another thread (a signal) to abandon a start in progress.
    const std::atomic<bool>* cancel = nullptr;
};

}  // namespace server
