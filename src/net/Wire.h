#pragma once
// What travels between the game network's service and its clients: one JSON object per line,
// binary payloads in base64, and the limits both sides enforce on what they receive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

/// Longest line either side accepts; a longer one closes the connection.
inline constexpr std::size_t kMaxLine = 1u << 20;
/// Largest player photo, in bytes (before base64).
inline constexpr std::size_t kMaxPhoto = 256u * 1024u;
/// Largest match message, in bytes.
inline constexpr std::size_t kMaxData = 4096;
/// Longest player id, alias, leaderboard or achievement id, in bytes.
inline constexpr std::size_t kMaxName = 64;
/// The port the service listens on when none is set.
inline constexpr std::uint16_t kDefaultPort = 47123;

/// Base64 (standard alphabet, with padding) of `bytes`.
std::string toBase64(std::string_view bytes);
/// The bytes of a base64 text; nothing when it is not well-formed base64.
std::optional<std::string> fromBase64(std::string_view text);

/// True for a non-empty name of at most kMaxName bytes without control characters
/// (player ids, aliases, leaderboard and achievement ids).
bool validName(std::string_view name);

/// Splits complete lines off the front of `buffer` (without their '\n'); false when a line,
/// finished or not, is longer than kMaxLine.
bool takeLines(std::string& buffer, std::vector<std::string>& lines);

}  // namespace net
