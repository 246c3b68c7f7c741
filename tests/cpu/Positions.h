#pragma once
// Test helpers: boards from text, a host that records drops, and single steps
// of a CPU move run on their own.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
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

/// Boards that play produces: `nombre` boards of random moves, fixed by `graine`.
inline std::vector<Grille> PlateauxAuHasard(int nombre, unsigned graine) {
  std::mt19937 rng(graine);
  std::vector<Grille> plateaux;
  while (static_cast<int>(plateaux.size()) < nombre) {
    Grille g;
    const int jetons = std::uniform_int_distribution<int>(0, 40)(rng);
    int32_t couleur = kJaune;
    for (int i = 0; i < jetons; ++i) {
      const int c = std::uniform_int_distribution<int>(1, kColonnes)(rng);
      if (g.HauteurColonne(c) == kRangees) continue;
      g.Case(c, ++g.HauteurColonne(c)) = couleur;
      ++g.NombreJetons;
      couleur = couleur == kJaune ? kRouge : kJaune;
    }
    plateaux.push_back(g);
  }
  return plateaux;
}

/// The lowest empty row of column c with every cell below occupied, 0 when none.
inline int RangeeLibre(const Grille& g, int c) {
  for (int r = 1; r <= kRangees; ++r)
    if (g.Case(c, r) == kVide) return r;
  return 0;
}

/// True when a horizontal (dc 1, dr 0), rising (1, 1) or falling (1, -1) window
/// through (c, r) holds x in its three other cells.
inline bool CompleteQuatre(const Grille& g, int c, int r, int dc, int dr, int32_t x) {
  for (int debut = -3; debut <= 0; ++debut) {
    int n = 0;
    for (int i = debut; i < debut + 4; ++i) {
      const int cc = c + i * dc, rr = r + i * dr;
      if (cc < 1 || cc > kColonnes || rr < 1 || rr > kRangees) break;
      if (i != 0 && g.Case(cc, rr) == x) ++n;
    }
    if (n == 3) return true;
  }
  return false;
}

}  // namespace xalvor::test
