#pragma once
// Who the local player is on the game network: a key pair kept in the data folder (the
// private half never leaves it), the alias chosen at the first sign-in, and the photo.

#include <cstddef>
#include <optional>
#include <string>

#include "net/Crypto.h"

namespace platform::network {

/// The player's private key, in the data folder (32 raw bytes, readable by its owner only).
inline constexpr const char* kKeyFile = "player.key";
/// The alias the service accepted, kept for later starts (UTF-8 text).
inline constexpr const char* kAliasFile = "player.alias";

/// The local player as the game knows it before signing in.
struct Identity {
    net::KeyPair key;
    std::string alias;  ///< the kept or preset alias; "" when the player has to choose one
    std::string photo;  ///< PNG file bytes, or empty
    /// The photo as its owner is shown it: decoded within the service's limits and encoded
    /// again at the player picture's size (photo::framedPhoto); empty when there is none.
    std::string shownPhoto;
};

/// The key pair kept in `folder`, made and kept there the first time (mode 0600, written
/// through a temporary file so no half key is ever seen). Nothing, with `error` set, when the
/// file is not a regular file of its owner, can be read by others, or holds no key: it is
/// never replaced, so a player's identity is not lost to a passing fault.
std::optional<net::KeyPair> loadOrCreateKey(const std::string& folder, std::string& error);

/// The key pair kept in `folder`, never making one: nothing with `error` set when there is
/// none yet (the first sign-in makes it) or it cannot be read.
std::optional<net::KeyPair> storedKey(const std::string& folder, std::string& error);

/// Largest alias file read (the alias is its first line).
inline constexpr std::size_t kAliasFileCap = 4096;

/// The alias kept in `folder`: the file's first line without its line ending, a byte-order mark
/// and the white space around it (platform::withoutWhiteSpaceAround, as the sign-in field and
/// XALVOR_PLAYER are read); "" when none is kept. The service accepted it once, so it is kept
/// even where net::aliasProblem now refuses it (the service takes it as the key's stored alias).
/// A file that cannot be read or holds no name at all (not UTF-8, too long, empty or control
/// characters) gives "", with the reason, one line naming the file, in `problem` when given.
std::string storedAlias(const std::string& folder, std::string* problem = nullptr);
/// Keeps `alias` in `folder` for later starts; false when it could not be written.
bool storeAlias(const std::string& folder, const std::string& alias);

/// A name the service accepts: control characters become '?', cut to net::kMaxName bytes on
/// a character boundary, white space around it removed; "" when nothing is left.
std::string cleanedAlias(std::string name);
/// The alias offered the first time: the user's login name, else "Player".
std::string defaultAlias();

/// The local player of this data folder: its key (made the first time), the kept alias, or
/// XALVOR_PLAYER when set (it presets the alias, and a sign-in under it renames a player kept
/// under another; one other than the kept alias that the alias file could not hold or
/// net::aliasProblem refuses is refused in one line saying why, and the kept alias, else the
/// sign-in panel, serves), and
/// XALVOR_PLAYER_PHOTO's photo (none, said in one line, when it is not a file of at most
/// net::kMaxPhoto bytes that decodes within the service's limits). Nothing, with `error`, when the key cannot be had.
std::optional<Identity> localIdentity(const std::string& folder, std::string& error);

/// XALVOR_INVITE without the white space around it: the id of a player to invite in place of
/// random matchmaking, or "" (unset or blank).
std::string inviteRecipient();

}  // namespace platform::network
