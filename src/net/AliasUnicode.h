#pragma once
// What the alias rules and the alias key share: the process's one spoof checker and the
// conversion of UTF-8 text to ICU's strings.

#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <string_view>

namespace net::detail {

/// The process's spoof checker: configured once, then only read (which ICU allows from any
/// thread). Null when ICU could not make one.
const USpoofChecker* aliasChecker();

/// `text` (UTF-8) as an ICU string.
icu::UnicodeString unicodeOf(std::string_view text);

}  // namespace net::detail
