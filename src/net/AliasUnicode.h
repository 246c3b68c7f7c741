#pragma once
// What the alias rules and the alias keys share: the process's one spoof checker, the
// conversion of UTF-8 text to ICU's strings, the joiners some scripts need and the
// characters that stand only in emoji sequences.

#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <string_view>
#include <vector>

namespace net::detail {

/// The process's spoof checker: configured once, then only read (which ICU allows from any
/// thread). Null when ICU could not make one.
const USpoofChecker* aliasChecker();

/// `text` (UTF-8) as an ICU string.
icu::UnicodeString unicodeOf(std::string_view text);

/// Whether `c` is the zero-width non-joiner or joiner.
bool joiner(UChar32 c);

/// The code points of valid UTF-8 `text`.
std::vector<UChar32> codePointsOf(std::string_view text);

/// For each of `points`, whether it is a zero-width joiner, U+FE0F, a keycap or a tag that
/// stands in an emoji sequence (a keycap, a presentation sequence, pictographs joined by
/// joiners, a region's flag). With `open`, the text is still being typed: a sequence may end
/// unfinished (a joiner after a pictograph, a flag's tags before the cancel tag).
std::vector<bool> emojiSequenceParts(const std::vector<UChar32>& points, bool open);

/// Whether every joiner of `points` stands where it is needed: in an emoji sequence (`emoji`,
/// as emojiSequenceParts marks it), or where its script needs one: either one after a
/// virama, or a non-joiner between two letters that would join.
bool joinersInPlace(const std::vector<UChar32>& points, const std::vector<bool>& emoji);

}  // namespace net::detail
