#pragma once
// Text laid out in lines of a given width as the backend draws it: broken where a line may
// end, a word longer than a line broken between characters, a name too long for its line
// shortened with an ellipsis. Measured through the backend's text measurer at one pixel per
// point, so that the headless dump and the window lay text out alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/LabelFit.h"

namespace platform {

/// What ends a shortened text (U+2026).
inline constexpr std::string_view kEllipsis = "\u2026";

/// A game font at a whole size in points.
struct TextStyle {
    std::string font;
    int size = 0;
};

/// The installed text measurer, or without one an estimate from the number of characters.
TextMeasurer& measurerOrEstimate();

/// The width in points of `line` drawn in `style`.
double lineWidth(TextMeasurer& m, const TextStyle& style, const std::string& line);

/// The height in points of one line drawn in `style`: the font's, or the line's own when it
/// is taller (a fallback font for a script the font lacks).
double lineHeight(TextMeasurer& m, const TextStyle& style, const std::string& line = {});

/// `text` in lines no wider than `width`: a line break ('\n') always starts a new line; a
/// line ends where the measurer allows one to; a word wider than a line is broken between
/// characters. Spaces that end a line are dropped. A name's run (see NameRun.h) cut between
/// two lines is closed and opened again so that each line stands alone.
std::vector<std::string> wrapText(TextMeasurer& m, const TextStyle& style, const std::string& text,
                                  double width);

/// `before`, then the longest start of `name` that fits followed by an ellipsis, then
/// `after`, on one line no wider than `width`; nothing when even the ellipsis alone does not
/// fit. The name is cut between characters, so an ellipsis ends it at its logical end (its
/// left for a right-to-left name).
std::optional<std::string> withEllipsis(TextMeasurer& m, const TextStyle& style, std::string_view before,
                                        std::string_view name, std::string_view after, double width);

/// The first `count` lines, the last of them ending with an ellipsis when lines were left out.
std::vector<std::string> firstLines(TextMeasurer& m, const TextStyle& style, std::vector<std::string> lines,
                                    std::size_t count, double width);

}  // namespace platform
