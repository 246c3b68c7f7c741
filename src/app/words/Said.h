#pragma once
// One sentence in each language the game writes, for the tables of what the game network
// refused or why its connection went.

#include <array>
#include <cstddef>

#include "store/TexteData.h"

namespace app {

/// One sentence per language; British English speaks as English does, and the rows of the
/// game's text table map onto these columns (see said()).
struct Said {
    const char* fr;
    const char* en;
    const char* pt;
    const char* es;
    const char* de;
    const char* it;
    const char* br;  ///< Brazilian Portuguese
    const char* mx;  ///< Mexican Spanish
    const char* sv;
    const char* nl;
};

/// The sentence of `s` for row `langage` (0..10) of the game's text table: French, English,
/// Portuguese, Spanish, German, Italian, British English, Brazilian Portuguese, Mexican Spanish,
/// Swedish, Dutch; English for any other value.
inline const char* said(const Said& s, int langage) {
    constexpr std::array<const char* Said::*, store::kNombreLangages> kByRow{
        &Said::fr, &Said::en, &Said::pt, &Said::es, &Said::de, &Said::it,
        &Said::en, &Said::br, &Said::mx, &Said::sv, &Said::nl};
    if (langage < 0 || langage >= store::kNombreLangages) return s.en;
    return s.*kByRow[static_cast<std::size_t>(langage)];
}

}  // namespace app
