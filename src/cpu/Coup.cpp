/*
 * Runs the steps of one CPU move over bit masks built once from the board. Each step checks and
 * updates the shared EtatCpu. Joue marks the move as played before it hands the column to the
 * host, so every later step returns early.
 */
#include "cpu/Coup.h"

#include "cpu/Tables.h"

namespace xalvor::cpu {

Coup::Coup(const Grille& grille, EtatCpu& etat, CpuHost& hote, RandomSource& alea)
    : grille_(grille), etat_(etat), hote_(hote), alea_(alea) {
  for (size_t i = 0; i < grille.Cases.size(); ++i) {
    // Bit i matches element i of Cases, as Bit(c, r) does, so cell (2, 1) is bit 6.
    const uint64_t bit = uint64_t{1} << i;
    switch (grille.Cases[i]) {
      case kVide:
        vide_ |= bit;
        break;
      case kJaune:
        jaune_ |= bit;
        break;
      case kRouge:
        rouge_ |= bit;
        break;
      default:
        break;  // not a colour: neither empty nor either colour
    }
  }
}

void Coup::Joue(int c) {
  etat_.CoupJoue = 1;
  hote_.TombeColonne(c);
}

void Coup::PremierQuiTient(std::span<const Test> tests, int32_t x) {
  if (etat_.CoupJoue == 1) return;
  // Table order is priority. The forbidden flags count only for tests marked with interdiction.
  const int i = PremierTest(tests, Pour(x), etat_.Interdictions);
  if (i >= 0) Joue(tests[static_cast<size_t>(i)].colonne);
}

void Coup::DetectionTroisEnLigne(int32_t x) {
  PremierQuiTient(TestsTroisEnLigne(), x);
}

void Coup::DetectionDiagonale(int32_t x) {
  PremierQuiTient(TestsDiagonale(), x);
}

void Coup::Blocage(std::span<const Test> table, int32_t x) {
  PremierQuiTient(table, x);
}

void Coup::Interdiction(int32_t x) {
  if (etat_.CoupJoue == 1) return;
  const Masques m = Pour(x);
  const auto tests = TestsInterdiction();
  // Tests whose x cells do not all hold x are skipped. Matching tests only set flags and never
  // play.
  for (size_t i = ProchainCandidat(tests, 0, ~m.x); i < tests.size();
       i = ProchainCandidat(tests, i + 1, ~m.x))
    if (Tient(tests[i], m)) etat_.InterdictionColonne(tests[i].colonne) = 1;
}

void Coup::JoueurAuto() {
  if (etat_.CoupJoue == 1) return;
  bool interdite = false;
  // With no column forbidden, the move is left to the random step.
  for (int32_t f : etat_.Interdictions) interdite = interdite || f != 0;
  if (!interdite) return;
  for (int c = 1; c <= kColonnes; ++c) {
    // A height of 5 or less leaves row 6 free, so the column has room.
    if (etat_.InterdictionColonne(c) == 0 && grille_.HauteurColonne(c) <= 5) {
      Joue(c);
      return;
    }
  }
}

void Coup::ColonneAleatoire() {
  if (etat_.CoupJoue == 1) return;
  // A draw of 10 gives column 10 % 7 + 1 = 4. If that column is full, nothing is played and
  // ColonneDeSecours decides.
  const int k = static_cast<int>(alea_.uniform32() % 7) + 1;
  if (grille_.HauteurColonne(k) <= 5) Joue(k);
}

void Coup::ColonneDeSecours() {
  if (etat_.CoupJoue == 1) return;
  for (int c = 1; c <= kColonnes; ++c) {
    if (grille_.HauteurColonne(c) <= 5) {
      Joue(c);
      return;
    }
  }
}

}  // namespace xalvor::cpu
