#pragma once
// The steps of one CPU move. Each step returns at once when the move has
// already been played (CoupJoue is 1); a step that plays sets CoupJoue to 1
// and then drops the token through the host. Colour twins are one routine
// taking the tested colour x (1 yellow, 2 red).

#include <cstddef>
#include <span>

#include "board/Grille.h"
#include "cpu/CpuHost.h"
#include "cpu/EtatCpu.h"
#include "cpu/Motifs.h"

namespace xalvor::cpu {

/// One CPU move in progress: the board as bit masks, taken when the move starts.
class Coup {
 public:
  Coup(const Grille& grille, EtatCpu& etat, CpuHost& hote, RandomSource& alea);

  /// Three x stacked under an empty cell, else three x in a row whose gap is
  /// the lowest empty cell of its column: plays the leftmost such column.
  void DetectionTroisEnLigne(int32_t x);
  /// Three x on a diagonal whose gap is the lowest empty cell of its column.
  void DetectionDiagonale(int32_t x);
  /// Forbids every column whose next token would make playable a cell that completes four of x.
  void Interdiction(int32_t x);
  /// Runs a pair table for colour x: the first test that holds plays.
  void Blocage(std::span<const Test> table, int32_t x);
  /// When some column is forbidden: plays the leftmost column neither forbidden nor full.
  void JoueurAuto();
  /// Draws one number and plays column n % 7 + 1 when it has room.
  void ColonneAleatoire();
  /// Plays the leftmost column with room.
  void ColonneDeSecours();

 private:
  Masques Pour(int32_t x) const { return {x == kJaune ? jaune_ : x == kRouge ? rouge_ : 0, vide_}; }
  void PremierQuiTient(std::span<const Test> tests, int32_t x);
  void Joue(int c);

  const Grille& grille_;
  EtatCpu& etat_;
  CpuHost& hote_;
  RandomSource& alea_;
  uint64_t jaune_ = 0, rouge_ = 0, vide_ = 0;
};

}  // namespace xalvor::cpu
