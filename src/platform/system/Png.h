#pragma once
// PNG decoding through libpng's simplified interface, which keeps its warnings and errors to
// itself (they come back as the one reason), so a damaged picture is one line of the game's.

#include <memory>
#include <string>

#include "platform/core/Image.h"

namespace platform {

/// True when `bytes` start with the PNG signature.
bool looksLikePng(const std::string& bytes);

/// The PNG file `bytes` as RGBA pixels; nullptr, with the reason in `problem`, when it is not a
/// PNG, is damaged, or is wider or higher than `maxSide` (read from its header, before any pixel
/// memory is taken).
std::shared_ptr<Image> decodePng(const std::string& bytes, int maxSide, std::string& problem);

}  // namespace platform
