#pragma once
// How the game judges its own link to the service by the service's silence. The service pings
// every signed-in connection every 5 s (net::kPingInterval), so the last byte heard before an
// outage is at most one interval old; the times here are the one place that says how long a
// silence the game lets pass. An outage shorter than 30 s (a mobile link that comes back) must
// pass wherever it falls between pings or in a turn, and a link silent for good must be taken
// as lost before anything judges the player gone: the opponent's watch on its silence (the
// move time, then `dead`, then a margin: 65 s from the start of its turn), and the service,
// which closes a connection silent for 50 s whatever its ping interval.

#include <chrono>

#include "net/Protocol.h"

namespace platform::network {

/// The service's ping interval to signed-in connections (its default).
inline constexpr std::chrono::milliseconds kServicePing = ::net::kPingInterval;

/// The silences a signed-in client watches for. Both are measured in real time: the pings
/// come in real time, and a headless script's scripted time passes with no ping able to come.
struct LinkWatch {
    /// Silent this long (two pings missed): the link is in doubt, and the game does not take
    /// the opponent's silence for the opponent's (the opponent watch stands still until the
    /// link is heard again or declared dead).
    std::chrono::milliseconds doubtful{15'000};
    /// Silent this long: the link is dead, and the client closes it as a lost connection. A
    /// 30 s outage that begins just before a ping leaves 35 s of silence; 5 s more are for a
    /// late ping and a busy machine. The opponent watch outlasts the move time and this, so no
    /// outage a game rides out reaches it. 10 s short of the service's 50 s, so the service,
    /// whose last pong from this game may be one ping older than the game's last ping, closes
    /// this game's connection (and the opponent wins by departure) only after the game has
    /// ended its match as lost.
    std::chrono::milliseconds dead{40'000};

    /// The watch for a service that pings every `ping`: doubtful after 3 of them, dead after
    /// 8 (15 s and 40 s for the default 5 s).
    static constexpr LinkWatch forPing(std::chrono::milliseconds ping) { return {ping * 3, ping * 8}; }
};

static_assert(LinkWatch::forPing(kServicePing).doubtful == LinkWatch{}.doubtful &&
              LinkWatch::forPing(kServicePing).dead == LinkWatch{}.dead);

/// The watch for the ping interval in XALVOR_NETWORK_PING (seconds, 0.05 to 3600; a test seam
/// matching a service started with `--ping`), else the default. A malformed value is said on
/// stderr and the default used.
LinkWatch linkWatchFromEnvironment();

}  // namespace platform::network
