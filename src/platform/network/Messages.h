#pragma once
// Decoding of what the game network's service sends. Everything from the service is
// untrusted: a line becomes a typed message only when its kind, field types, sizes and ranges
// all check out; otherwise it carries the fault that refused it. No exception leaves here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/network/Records.h"

namespace platform::network {

/// Longest text (error messages) accepted from the service, in bytes.
inline constexpr std::size_t kMaxText = 1024;
/// Most entries of an achievement list in one reply.
inline constexpr std::size_t kMaxListEntries = 256;

/// One checked message from the service.
struct ServiceMessage {
    /// Invalid (see fault), or the kind of a message that checked out.
    enum class Kind { Invalid, Welcome, Reply, Event, Ping, Bye };
    Kind kind = Kind::Invalid;
    /// Why the message (or a reply's envelope) was refused; null when it checked out.
    const char* fault = nullptr;
    int proto = 0;               ///< Welcome
    std::string nonce;           ///< Welcome: the raw nonce bytes
    std::int64_t rid = -1;       ///< Reply
    bool ok = false;             ///< Reply
    std::string reason;          ///< Reply (refusal code), Bye
    std::string error;           ///< Reply (refusal text), Bye
    nlohmann::json body;         ///< Reply: the whole object, for the request's own decoder
    Event event;                 ///< Event
};

/// The message of one line from the service. A reply with a readable rid but a broken
/// envelope (such as an `ok` that is not a boolean) keeps Kind::Reply with `fault` set, so
/// that its request can fail instead of waiting forever.
ServiceMessage decodeServiceLine(std::string_view line);

/// The outcome of a sign-in reply; `fault` is set when the reply did not check out (the
/// outcome then is a refusal with reason "protocol").
SignIn decodeSignIn(const ServiceMessage& reply, const char*& fault);
/// The players of a lookup reply; nothing (with `fault`) when it does not check out.
/// Players that were not asked for are left out.
std::optional<std::vector<PlayerInfo>> decodePlayers(const nlohmann::json& reply,
                                                     const std::vector<std::string>& asked,
                                                     const char*& fault);
/// The leaderboard of a scores reply; nothing (with `fault`) when it does not check out.
std::optional<LeaderboardRead> decodeScores(const nlohmann::json& reply, const char*& fault);
/// The achievements of a reply; nothing (with `fault`) when it does not check out.
std::optional<std::vector<Achievement>> decodeAchievements(const nlohmann::json& reply,
                                                           const char*& fault);

}  // namespace platform::network
