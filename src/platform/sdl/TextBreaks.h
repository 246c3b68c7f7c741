#pragma once
// Where text may break, by ICU's rules for every script: between lines (after a space, between
// two ideographs, never inside a Thai word's syllable) and between characters as a reader
// sees them (a letter with its accents, an emoji with its modifiers).

#include <cstddef>
#include <string>
#include <vector>

namespace platform::sdl {

/// What the breaks separate.
enum class BreakKind { Line, Character };

/// Byte offsets in UTF-8 `text` where a line or a character may begin, ascending, past 0,
/// the last one text.size(); empty when ICU cannot segment (then the caller falls back).
std::vector<std::size_t> textBreaks(const std::string& text, BreakKind kind);

}  // namespace platform::sdl
