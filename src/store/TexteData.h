#pragma once
// The game's text table as it ships: what a new database file stores in table Texte, and
// what the game shows when a row of that table cannot be read.

#include <array>
#include <cstddef>
#include <string_view>

namespace store {

/// Rows of the text table (one per language, IDs 0..10).
inline constexpr int kNombreLangages = 11;
/// Text columns per row (Texte1..Texte135).
inline constexpr int kNombreTextes = 135;

/// The entry of `byRow` for row `langage`, or `fallback` for a row outside 0..10: how the
/// game's own word tables beside the text table pick their language.
template <typename Words>
const Words& wordsOfRow(const std::array<const Words*, kNombreLangages>& byRow, int langage,
                        const Words& fallback) {
    if (langage < 0 || langage >= kNombreLangages) return fallback;
    return *byRow[static_cast<std::size_t>(langage)];
}

/// The shipped text of column `colonne` (1..135) in row `langage` (0..10); "" outside.
std::string_view TexteParDefaut(int langage, int colonne);

}  // namespace store
