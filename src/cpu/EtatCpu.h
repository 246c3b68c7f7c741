#pragma once
// The CPU's per-move state, held by the one-player scene and cleared by its reset.

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/Grille.h"

namespace xalvor {

/// `CoupJoue` is 1 once the CPU has issued its move in the current CPU move;
/// `InterdictionColonne(c)` is 1 when column c must not be played by the
/// pattern steps and `JoueurAuto` in the current move. Both are cleared at the
/// start of every CPU move and by the board reset.
struct EtatCpu {
  int32_t CoupJoue = 0;
  std::array<int32_t, kColonnes> Interdictions{};

  /// Forbidden flag of column c (1..7).
  int32_t& InterdictionColonne(int c) { return Interdictions[static_cast<size_t>(c - 1)]; }
  int32_t InterdictionColonne(int c) const { return Interdictions[static_cast<size_t>(c - 1)]; }

  /// Clears CoupJoue and the seven flags.
  void Vide() {
    CoupJoue = 0;
    Interdictions.fill(0);
  }
};

}  // namespace xalvor
