#pragma once
// Player photos as the service keeps them: whatever a client sends is decoded and encoded
// again (src/photo, shared with the game), so what is stored and handed to other players is
// a small, plain PNG of bounded size, never the client's own bytes.

#include <string>
#include <string_view>

#include "photo/Photo.h"

namespace server {

namespace limits {
/// Longest side of a stored photo, in pixels (the game's default player picture's side).
inline constexpr int kPhotoSide = photo::kSide;
/// Largest stored photo, in bytes.
inline constexpr std::size_t kStoredPhoto = photo::kStoredBytes;
/// Largest photo decoded: longest side and pixel count.
inline constexpr unsigned kDecodeSide = photo::kDecodeSide;
inline constexpr unsigned long kDecodePixels = photo::kDecodePixels;
}  // namespace limits

/// A photo as the service stores it: see photo::reencodePhoto.
using photo::reencodePhoto;

/// The SHA-256 of a photo as a client sent it: the same photo sent again is not decoded again.
std::string photoDigest(std::string_view upload);

}  // namespace server
