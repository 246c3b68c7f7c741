#pragma once
// The 7 x 6 board of a game scene and its winning-run record.

#include <array>
#include <cstddef>
#include <cstdint>

namespace xalvor {

constexpr int kColonnes = 7;
constexpr int kRangees = 6;
constexpr int kCases = kColonnes * kRangees;

/// Colour codes stored in cells and settings.
constexpr int32_t kVide = 0;
constexpr int32_t kJaune = 1;
constexpr int32_t kRouge = 2;

/// The board: 42 cells stored column by column (cell (c, r) is element
/// 6 * (c - 1) + (r - 1)), a fill count per column, the round's token count
/// and the colour to play. Columns and rows are 1-based as the game names them.
struct Grille {
  std::array<int32_t, kCases> Cases{};
  std::array<int32_t, kColonnes> Hauteurs{};
  int32_t NombreJetons = 0;
  int32_t CouleurJeu = kJaune;

  /// Cell of column c (1..7) and row r (1..6).
  int32_t& Case(int c, int r) { return Cases[static_cast<std::size_t>(6 * (c - 1) + (r - 1))]; }
  int32_t Case(int c, int r) const {
    return Cases[static_cast<std::size_t>(6 * (c - 1) + (r - 1))];
  }
  /// Fill count of column c (1..7).
  int32_t& HauteurColonne(int c) { return Hauteurs[static_cast<std::size_t>(c - 1)]; }
  int32_t HauteurColonne(int c) const { return Hauteurs[static_cast<std::size_t>(c - 1)]; }

  /// Empties the cells, counts and NombreJetons; CouleurJeu is kept.
  void Vide();
};

/// Winning-run record: per direction a row field, a column field and a length.
struct Combinaisons {
  int32_t RangeeVerticale = 0, ColonneVerticale = 0, CombinaisonVerticale = 0;
  int32_t RangeeHorizontale = 0, ColonneHorizontale = 0, CombinaisonHorizontale = 0;
  int32_t RangeeDiagonaleBas = 0, ColonneDiagonaleBas = 0, CombinaisonDiagonaleBas = 0;
  int32_t RangeeDiagonaleHaut = 0, ColonneDiagonaleHaut = 0, CombinaisonDiagonaleHaut = 0;

  /// Sum of the four lengths.
  int32_t Total() const {
    return CombinaisonVerticale + CombinaisonHorizontale + CombinaisonDiagonaleBas +
           CombinaisonDiagonaleHaut;
  }
};

}  // namespace xalvor
