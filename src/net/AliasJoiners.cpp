// Where an alias may hold the zero-width non-joiner and joiner: only where its script needs
// one to be spelled right (Unicode Standard Annex #31, section 2.3). Persian and Kurdish break
// the join of two letters inside a word ("نیک‌نام"), Indic scripts choose the form of a
// conjunct after a virama; emoji joined by a joiner make one picture (AliasEmoji.cpp).
// Anywhere else a joiner only hides in the name.

#include <unicode/uchar.h>

#include <vector>

#include "net/AliasUnicode.h"

namespace net::detail {

namespace {

constexpr UChar32 kNonJoiner = 0x200C;
constexpr UChar32 kJoiner = 0x200D;
constexpr std::uint8_t kVirama = 9;  // the canonical combining class of viramas

int joiningType(UChar32 c) { return u_getIntPropertyValue(c, UCHAR_JOINING_TYPE); }

// A virama before `at`, past any other marks that sit on its letter.
bool afterVirama(const std::vector<UChar32>& text, std::size_t at) {
    while (at > 0) {
        const std::uint8_t place = u_getCombiningClass(text[--at]);
        if (place == kVirama) return true;
        if (place == 0) return false;
    }
    return false;
}

// A letter that joins on its left before `at`, and one that joins on its right after it, with
// only marks that let the join through (transparent) between.
bool betweenJoiningLetters(const std::vector<UChar32>& text, std::size_t at) {
    std::size_t before = at;
    while (before > 0 && joiningType(text[before - 1]) == U_JT_TRANSPARENT) --before;
    std::size_t after = at + 1;
    while (after < text.size() && joiningType(text[after]) == U_JT_TRANSPARENT) ++after;
    if (before == 0 || after >= text.size()) return false;
    const int left = joiningType(text[before - 1]), right = joiningType(text[after]);
    return (left == U_JT_LEFT_JOINING || left == U_JT_DUAL_JOINING) &&
           (right == U_JT_RIGHT_JOINING || right == U_JT_DUAL_JOINING);
}

}  // namespace

bool joiner(UChar32 c) { return c == kNonJoiner || c == kJoiner; }

bool joinersInPlace(const std::vector<UChar32>& points, const std::vector<bool>& emoji) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (emoji[i]) continue;
        if (points[i] == kJoiner && !afterVirama(points, i)) return false;
        if (points[i] == kNonJoiner && !afterVirama(points, i) && !betweenJoiningLetters(points, i)) return false;
    }
    return true;
}

}  // namespace net::detail
