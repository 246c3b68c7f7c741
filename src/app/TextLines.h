#pragma once
// Text set in lines to fit a width, for the game's own panels: without font metrics in the
// game, a line holds about kAverageGlyphWidth font sizes of text per character.

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Width of an average character, in font sizes (wide enough for the game's sans-serif font).
inline constexpr double kAverageGlyphWidth = 0.6;

/// `text` in lines of at most `perLine` characters (code points), broken between words; a word
/// longer than a line is broken inside. No line starts or ends with a space. A name's isolate
/// marks (platform/core/NameRun.h) take no room, and a name cut between lines keeps its run on
/// each.
std::vector<std::string> wrapLines(std::string_view text, std::size_t perLine);

/// Text set to fit a box: the size used and its lines.
struct FittedText {
    double fontSize = 0;              ///< the font size the lines are set in
    std::vector<std::string> lines;  ///< at most the lines asked for
};

/// `text` set in at most `maxLines` lines of `width` points, at `fontSize` when it fits, else at
/// the largest smaller size down to `smallest` (in half points); at `smallest` what does not
/// fit is cut, its last line ending in "…".
FittedText fitText(std::string_view text, double width, double fontSize, double smallest,
                   std::size_t maxLines);

}  // namespace app
