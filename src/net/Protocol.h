#pragma once
// Names and ranges of the game network's protocol (version 4) that both the game and the
// service check: the leaderboard and achievement ids the game uses, the ranges of what it
// reports, and the size limits of requests and answers.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

/// Protocol version sent in the service's welcome; a game of another version is told which
/// side must be updated. 4: the photo comes after sign-in, not in `login`.
inline constexpr int kProtocol = 4;
/// How often the service pings each signed-in connection by default. Every 5 s, so that the
/// last byte a game heard before an outage is never much older; games judge their link by it
/// (platform/network/LinkWatch.h), and it keeps a pong well within any per-line budget.
inline constexpr std::chrono::milliseconds kPingInterval{5'000};
/// The one leaderboard of the game.
inline constexpr std::string_view kLeaderboard = "grp.classement";
/// Highest score the leaderboard takes (scores are shown as 32-bit numbers); lowest is 0.
inline constexpr std::int64_t kMaxScore = 2147483647;
/// The fourteen achievement ids the game reports.
inline constexpr std::array<std::string_view, 14> kAchievements = {
    "grp.facile1", "grp.normal1", "grp.difficile1", "grp.extreme1", "grp.online1",
    "grp.facile2", "grp.normal2", "grp.difficile2", "grp.extreme2", "grp.online2",
    "grp.facile3", "grp.normal3", "grp.difficile3", "grp.online3"};
/// Most player ids one `players` request may name.
inline constexpr std::size_t kMaxLookup = 16;
/// Most entries a `scores` answer lists (the asker's own entry comes besides).
inline constexpr std::size_t kMaxScores = 100;
/// Deepest nesting of a JSON message either side parses.
inline constexpr int kMaxJsonDepth = 8;

/// True for the leaderboard id the game uses.
bool knownLeaderboard(std::string_view id);
/// True for one of the fourteen achievement ids.
bool knownAchievement(std::string_view id);
/// True when the brackets of `text` (outside strings) nest no deeper than `maxDepth`; checked
/// before parsing, so a hostile message never drives a parser deep.
bool jsonDepthWithin(std::string_view text, int maxDepth);
/// True for well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view text);

}  // namespace net
