#pragma once
// How the game judges its own link to the service by the service's silence. The service pings
// every signed-in connection every 15 s (docs/network-protocol.md), so a healthy link is never
// silent much longer than that; the times here are the one place that says how much longer.

#include <chrono>

namespace platform::network {

/// The service's ping interval to signed-in connections (its default).
inline constexpr std::chrono::milliseconds kServicePing{15'000};

/// The silences a signed-in client watches for. Both are measured in real time: the pings
/// come in real time, and a headless script's scripted time passes with no ping able to come.
struct LinkWatch {
    /// Silent this long (one ping missed, with 5 s for a busy machine or a slow frame): the
    /// link is in doubt, and the game does not take the opponent's silence for the opponent's
    /// (the 45 s opponent watch waits until the link is heard again or declared dead).
    std::chrono::milliseconds doubtful{20'000};
    /// Silent this long (two pings missed, and the same margin): the link is dead, and the
    /// client closes it as a lost connection. Longer than the 20-30 s hiccups after which a
    /// mobile link delivers again (the match goes on), and shorter than the 45 s opponent
    /// watch, so a game cut off learns it before it could judge its opponent gone.
    std::chrono::milliseconds dead{35'000};

    /// The watch for a service that pings every `ping`: doubtful after 4/3 of it, dead after
    /// 7/3 (20 s and 35 s for the default 15 s).
    static LinkWatch forPing(std::chrono::milliseconds ping);
};

/// The watch for the ping interval in XALVOR_NETWORK_PING (seconds, 0.05 to 3600; a test seam
/// matching a service started with `--ping`), else the default. A malformed value is said on
/// stderr and the default used.
LinkWatch linkWatchFromEnvironment();

}  // namespace platform::network
