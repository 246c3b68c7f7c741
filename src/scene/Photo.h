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
/// Largest photo width or height decoded, in pixels.
inline constexpr int kPhotoCoteMax = 4096;

/// Reads and decodes the PNG file at `chemin` into RGBA pixels. Returns null when the file is
/// missing, larger than kPhotoOctetsMax, not a PNG, wider or higher than kPhotoCoteMax, or
/// does not decode.
std::shared_ptr<platform::Image> ChargePhoto(const std::string& chemin);

/// The part of `nom` (UTF-8) shown on the game screens: the first `unites` UTF-16 code units
/// (the whole name when it is shorter), widened at the end so that no composed character
/// sequence (a letter and its marks, a surrogate pair, an emoji sequence) is split.
/// Ill-formed UTF-8 is read with replacement characters.
std::string CoupeNom(const std::string& nom, int32_t unites = 13);

}  // namespace scene
