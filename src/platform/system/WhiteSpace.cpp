#include "platform/system/WhiteSpace.h"

namespace platform {

namespace {

// The UTF-8 of every code point with Unicode's White_Space property: U+0009-000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F and U+3000. The zero-width
// space, the word joiner and the byte-order mark are no white space (they draw nothing at all).
constexpr std::string_view kWhiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\u0085", "\u00a0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
    "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

// The length of the white space character `text` begins with (or, `atEnd`, ends with); 0 if
// none. UTF-8 lets no character's bytes end or begin inside another's, so a match is whole.
std::size_t whiteSpaceAt(std::string_view text, bool atEnd) {
    for (const std::string_view space : kWhiteSpace) {
        if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view withoutLeadingWhiteSpace(std::string_view text) {
    while (const std::size_t n = whiteSpaceAt(text, false)) text.remove_prefix(n);
    return text;
}

std::string_view withoutTrailingWhiteSpace(std::string_view text) {
    while (const std::size_t n = whiteSpaceAt(text, true)) text.remove_suffix(n);
    return text;
}

std::string_view withoutWhiteSpaceAround(std::string_view text) {
    return withoutTrailingWhiteSpace(withoutLeadingWhiteSpace(text));
}

}  // namespace platform
