#pragma once
// Fonts to draw the characters the game's own fonts lack: player names in any script.

#include <string>
#include <vector>

namespace platform::sdl {

/// The installed font files worth trying, best first, for a character the label's font
/// does not have: the script's own Noto font (Noto Sans Arabic, Hebrew, Thai, ...), Droid Sans
/// Fallback for Chinese and Japanese (Korean needs fonts-noto-cjk or fonts-nanum), then broad fonts for symbols. `bold` puts bold
/// faces first. Files that are not installed are skipped; the list may be empty.
std::vector<std::string> fallbackFontFiles(char32_t character, bool bold);

}  // namespace platform::sdl
