#pragma once
// Which characters as a reader sees them (grapheme clusters) are emoji pictures: faces, flags,
// a hand with its skin tone, a family joined by zero-width joiners, a keycap.

#include <string>
#include <string_view>

namespace platform::sdl {

/// True when the grapheme cluster is drawn as one colour picture: a pair of regional
/// indicators (a flag), a character shown as emoji by default, or one asked for as emoji by
/// a variation selector, a skin tone, a keycap or a joiner. A text variation selector (U+FE0E)
/// keeps it text.
bool isEmojiCluster(std::string_view cluster);

/// True when the text holds a character that may begin an emoji picture (a quick test
/// before cutting it into clusters).
bool mayHoldEmoji(const std::string& text);

}  // namespace platform::sdl
