#pragma once
// A player's name inside a line of the game's words, as a run of its own: the name between
// FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069). The bidi algorithm then
// gives the name its own direction and keeps it out of the line's: a Hebrew or Arabic name
// neither turns the game's sentence around nor carries the digits beside it. The marks live
// only in text that is drawn: names are kept, sent and measured against their limits bare,
// and the headless dump shows its texts without them.

#include <string>
#include <string_view>

namespace platform {

/// U+2068 FIRST STRONG ISOLATE, which opens a name's run, in UTF-8.
inline constexpr std::string_view kNameRunStart = "\u2068";
/// U+2069 POP DIRECTIONAL ISOLATE, which closes it, in UTF-8.
inline constexpr std::string_view kNameRunEnd = "\u2069";

/// True for the characters that steer the direction of text and draw nothing: the marks
/// (U+200E, U+200F, U+061C), the embeddings and overrides (U+202A-202E) and the isolates
/// (U+2066-2069).
bool isDirectionControl(char32_t cp);

/// `name` as a run of its own in a line of words: between U+2068 and U+2069, any direction
/// control in it dropped (a stray one could end the run early). "" for an empty name.
std::string nameRun(std::string_view name);

/// `text` without the isolate marks (U+2066-2069): the words and names as a reader reads them.
std::string withoutIsolates(std::string_view text);

/// One line of a text cut into lines, made to stand alone: a run the line opens and does not
/// close is closed at its end, and one it closes without opening is opened at its start, so
/// that the part of a name on each line keeps its own direction and leaves the line's alone.
std::string balancedLine(std::string_view line);

/// The number of characters of `text` that draw: its code points, isolate marks left out.
std::size_t drawnCodePoints(std::string_view text);

}  // namespace platform
