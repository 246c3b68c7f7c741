#pragma once
// Player photos and names of the online screen: both come from another player and are
// treated as untrusted input.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Image.h"

namespace scene {

/// Largest photo file read, in bytes.
inline constexpr std::uintmax_t kPhotoOctetsMax = 4u * 1024u * 1024u;

/// Reads and decodes the PNG file at `chemin` into RGBA pixels, within the game network's
/// decoding limits (photo::decodePhoto). Returns null when the file is missing, larger than
/// kPhotoOctetsMax, or not a photo that decodes within those limits.
std::shared_ptr<platform::Image> ChargePhoto(const std::string& chemin);

/// The part of `nom` (UTF-8) shown on the game screens: the first `unites` UTF-16 code units
/// (the whole name when it is shorter), widened at the end so that no composed character
/// sequence (a letter and its marks, a surrogate pair, an emoji sequence) is split.
/// Ill-formed UTF-8 is read with replacement characters.
std::string CoupeNom(const std::string& nom, int32_t unites = 13);

}  // namespace scene
