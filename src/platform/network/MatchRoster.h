#pragma once
// The matches the local player is in, as the service announced them, and what the client
// last told the game about each player. Events about other matches, and repeated events that
// change nothing, are filtered out here. A player who disconnects ends the match (the service
// ends it too): every later event about it is ignored.

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "platform/network/Records.h"

namespace platform::network {

/// Most matches remembered at once; the oldest is forgotten past it.
inline constexpr std::size_t kMaxMatches = 4;

/// The local player's matches and their players' states.
class MatchRoster {
public:
    /// What admit() decided about an event.
    enum class Verdict { Pass, Repeat, Foreign };
    /// Whether `e` should reach the game: Pass (and the roster takes it in), Repeat (it
    /// changes nothing) or Foreign (a match this player is not in or that has ended, or a
    /// player not in it).
    Verdict admit(const Event& e);
    /// Forgets `match`: later events about it are Foreign.
    void leave(const std::string& match);
    /// Forgets every match.
    void clear();

private:
    std::map<std::string, std::map<std::string, int>> states_;  // match -> player -> state
    std::deque<std::string> order_;                             // oldest match first
};

}  // namespace platform::network
