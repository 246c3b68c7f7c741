#pragma once
// Player photos: whatever a player gives as a photo is untrusted PNG bytes. They are decoded
// within fixed bounds (the header checked before any pixel memory is taken, no chunk larger
// than the upload, text and colour-profile chunks skipped) and encoded again, so what is kept
// and shown is a plain PNG of bounded size, never the given bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace photo {

/// Longest side of a stored photo, in pixels: the side of the game's 280-pixel default player
/// picture, in whose place and at whose scale a photo is drawn.
inline constexpr int kSide = 280;
/// Largest stored photo, in bytes; a photo that does not fit is made smaller until it does.
inline constexpr std::size_t kStoredBytes = 48u * 1024u;
/// Largest photo decoded: longest side and pixel count (a small file may claim a huge image).
inline constexpr unsigned kDecodeSide = 4096;
inline constexpr unsigned long kDecodePixels = 4ul * 1024ul * 1024ul;

/// A decoded photo: 8-bit RGBA, row after row.
struct Pixels {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

/// The bounds of a decode, and what the error sentences call the image.
struct DecodeLimits {
    unsigned side = kDecodeSide;
    unsigned long pixels = kDecodePixels;
    const char* what = "the photo";
};

/// `png` decoded into RGBA within `limits` (by default a photo's kDecodeSide and
/// kDecodePixels); nothing, with `error` set to a sentence for the player, when it is not a
/// PNG image that decodes within those bounds.
std::optional<Pixels> decodePhoto(std::string_view png, std::string& error, const DecodeLimits& limits = {});

/// `from` resampled to `width` x `height` (area average when smaller, bilinear when larger),
/// weighted by alpha so that transparent pixels lend no colour to their neighbours.
Pixels resizePhoto(const Pixels& from, unsigned width, unsigned height);

/// `pixels` as a PNG: 8-bit RGB when it is opaque, else RGBA; nothing when it cannot encode.
std::optional<std::string> encodePhoto(const Pixels& pixels);

/// `png` decoded and encoded again within kSide and kStoredBytes (aspect kept), as the game
/// network stores it; nothing, with `error` set, when decodePhoto refuses it.
std::optional<std::string> reencodePhoto(std::string_view png, std::string& error);

/// `png` decoded and encoded again with its longer side exactly kSide (aspect kept, enlarged
/// or reduced), so that it fills the player picture's place as a photo of the usual size;
/// nothing, with `error` set, when decodePhoto refuses it.
std::optional<std::string> framedPhoto(std::string_view png, std::string& error);

}  // namespace photo
