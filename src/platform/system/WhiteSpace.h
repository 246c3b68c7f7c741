#pragma once
// White space at the ends of a name or a text: every character Unicode counts as white space
// (property White_Space), not only the ASCII ones, so that a no-break, em or ideographic space
// pasted around a name goes as a plain space does.

#include <string_view>

namespace platform {

/// `text` without the white space at its start (tabs, line ends, spaces of any width,
/// no-break spaces, line and paragraph separators); the rest as it is.
std::string_view withoutLeadingWhiteSpace(std::string_view text);

/// `text` without the white space at its end.
std::string_view withoutTrailingWhiteSpace(std::string_view text);

/// `text` without the white space at either end; white space inside it stays.
std::string_view withoutWhiteSpaceAround(std::string_view text);

}  // namespace platform
