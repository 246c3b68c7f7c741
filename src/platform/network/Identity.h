#pragma once
// Who the local player is on the stand-in game network, and where its service listens,
// taken from the environment.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::network {

/// The local player's identity.
struct Identity {
    std::string id;
    std::string alias;
    std::string photo;  ///< PNG file bytes, or empty
};

/// XALVOR_PLAYER gives the alias (default: $USER, else "Player"), XALVOR_PLAYER_ID the id
/// (default: the alias), XALVOR_PLAYER_PHOTO a PNG file for the photo (skipped, with a line on
/// stderr, when it cannot be read, is not a PNG or is larger than kMaxPhoto). Names too long
/// or holding control characters are cut or replaced so that the service accepts them.
Identity localIdentity();

/// The service's port: XALVOR_NETWORK ("PORT" or "127.0.0.1:PORT") when set, otherwise
/// kDefaultPort unless `onlyWhenSet`. Nothing when not set (with `onlyWhenSet`) or malformed
/// (reported once on stderr).
std::optional<std::uint16_t> servicePort(bool onlyWhenSet);

/// XALVOR_INVITE: the id of a player to invite in place of random matchmaking, or "".
std::string inviteRecipient();

}  // namespace platform::network
