#pragma once
// Player photos as the service keeps them: whatever a client sends is decoded and encoded
// again through libpng, so what is stored and handed to other players is a small, plain PNG
// of bounded size, never the client's own bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

namespace limits {
/// Longest side of a stored photo, in pixels. The game draws a photo at its pixel size times
/// the scale of its 280-pixel default player picture, in that picture's place: a photo wider
/// than the default picture would be drawn larger than the place it stands in.
inline constexpr int kPhotoSide = 280;
/// Largest stored photo, in bytes; a photo that does not fit is made smaller until it does.
inline constexpr std::size_t kStoredPhoto = 48u * 1024u;
/// Largest photo decoded: longest side and pixel count (a small file may claim a huge image).
inline constexpr unsigned kDecodeSide = 4096;
inline constexpr unsigned long kDecodePixels = 4ul * 1024ul * 1024ul;
}  // namespace limits

/// `png` decoded and encoded again within limits::kPhotoSide and limits::kStoredPhoto
/// (aspect kept, 8-bit RGB, or RGBA when it has transparency); nothing, with `error` set,
/// when it is not a PNG image the service can read within its decoding bounds.
std::optional<std::string> reencodePhoto(std::string_view png, std::string& error);

/// The SHA-256 of a photo as a client sent it: the same photo sent again is not decoded again.
std::string photoDigest(std::string_view upload);

}  // namespace server
