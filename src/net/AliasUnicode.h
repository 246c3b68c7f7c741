#pragma once
// What the alias rules and the alias keys share: the process's one spoof checker, the
// conversion of UTF-8 text to ICU's strings, and the joiners some scripts need.

#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <string_view>

namespace net::detail {

/// The process's spoof checker: configured once, then only read (which ICU allows from any
/// thread). Null when ICU could not make one.
const USpoofChecker* aliasChecker();

/// `text` (UTF-8) as an ICU string.
icu::UnicodeString unicodeOf(std::string_view text);

/// Whether `c` is the zero-width non-joiner or joiner.
bool joiner(UChar32 c);

/// Whether every joiner of valid UTF-8 `text` stands where its script needs it: either one
/// after a virama, or a non-joiner between two letters that would join.
bool joinersInPlace(std::string_view text);

}  // namespace net::detail
