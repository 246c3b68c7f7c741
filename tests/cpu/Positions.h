#pragma once
// Test helpers: boards from text, a host that records drops, and single steps
// of a CPU move run on their own.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/BoardText.h"
#include "board/Grille.h"
#include "cpu/Coup.h"
#include "cpu/CpuHost.h"
#include "cpu/EtatCpu.h"

namespace xalvor::test {

/// A board from its text: seven '/'-separated columns listed from the bottom.
inline Grille Plateau(std::string_view texte) {
  Grille g;
  std::string erreur;
  EXPECT_TRUE(ParseBoardText(texte, g, erreur)) << texte << ": " << erreur;
  return g;
}

/// The same board with yellow and red swapped.
inline Grille Inverse(Grille g) {
  for (auto& cell : g.Cases) cell = cell == kJaune ? kRouge : cell == kRouge ? kJaune : cell;
  return g;
}

/// Records each drop and whether CoupJoue was already 1 when it came.
struct HoteTest : CpuHost {
  explicit HoteTest(const EtatCpu& e) : etat(e) {}
  void TombeColonne(int c) override {
    colonnes.push_back(c);
    coupJoueAvant = coupJoueAvant && etat.CoupJoue == 1;
  }
  /// The single column dropped, 0 when none; fails the test on two drops.
  int Colonne() const {
    EXPECT_LE(colonnes.size(), 1u);
    return colonnes.empty() ? 0 : colonnes.front();
  }
  const EtatCpu& etat;
  std::vector<int> colonnes;
  bool coupJoueAvant = true;
};

/// Flags as a list of forbidden columns, e.g. {1, 5}.
inline std::vector<int> Interdites(const EtatCpu& e) {
  std::vector<int> v;
  for (int c = 1; c <= kColonnes; ++c)
    if (e.InterdictionColonne(c) != 0) v.push_back(c);
  return v;
}

/// Runs one step on `g` with the columns `interdites` forbidden beforehand;
/// returns the column played (0 when none) and leaves the flags in `etat`.
template <typename Etape>
int UneEtape(const Grille& g, Etape etape, std::initializer_list<int> interdites = {},
             EtatCpu* etatSortie = nullptr) {
  EtatCpu etat;
  for (int c : interdites) etat.InterdictionColonne(c) = 1;
  HoteTest hote(etat);
  const uint32_t zero = 0;
  FixedRandom alea({&zero, 1});
  cpu::Coup coup(g, etat, hote, alea);
  etape(coup);
  EXPECT_TRUE(hote.coupJoueAvant);
  if (etatSortie) *etatSortie = etat;
  return hote.Colonne();
}

}  // namespace xalvor::test
