// Forbidden columns: a column whose next token would make playable a cell in
// which a colour completes four. Each case checks all seven flags.
#include <gtest/gtest.h>

#include "Positions.h"

namespace xalvor::test {
namespace {

struct Cas {
  const char* nom;
  const char* plateau;
  std::vector<int> interdites;
};

std::vector<int> Passe(const Grille& g, int32_t x, std::initializer_list<int> avant = {}) {
  EtatCpu etat;
  EXPECT_EQ(UneEtape(
                g, [&](cpu::Coup& c) { c.Interdiction(x); }, avant, &etat),
            0);
  return Interdites(etat);
}

// Tested colour yellow; each board is also run with the colours swapped for red.
const Cas kCas[] = {
    {"empty board", "//////", {}},
    // H(1,2) -XXX forbids column 1; H(2,2) XXX- on the same board forbids column 5.
    {"H(1,2) -XXX gap (1,2)", "/21/21/21///", {1, 5}},
    {"F(1,6) XXX- gap (4,3)", "222221/22221/2221/2///", {4}},
    // R(4,3) XXX- forbids column 7; R(3,2) -XXX forbids column 3 while (3,1) is empty.
    {"R(4,3) XXX- gap (7,6)", "///221/2221/22221/2222", {3, 7}},
    {"R(4,3) XXX- with (3,1) filled", "//2/221/2221/22221/2222", {7}},
    {"gaps on row 1 never forbid", "/1/1/1///", {}},
    {"a gap playable now does not forbid", "2/21/21/21///", {5}},
    {"a gap two rows above the landing cell does not forbid", "2221/2221/2221/2///", {}},
    {"yellow (2,3) (3,3) (4,3), (5,1) occupied", "/221/221/221/2//", {5}},
    {"vertical three never forbids", "111//////", {}},
    {"rising gaps at both ends", "//221/2221/22221/2222/", {2, 6}},
};

TEST(Interdiction, FlagsEveryColumnBelowACompletingGap) {
  for (const Cas& c : kCas) {
    const Grille g = Plateau(c.plateau);
    EXPECT_EQ(Passe(g, kJaune), c.interdites) << c.nom;
    EXPECT_EQ(Passe(Inverse(g), kRouge), c.interdites) << c.nom << " (red twin)";
  }
}

// The rule in plain words: column c is forbidden when the cell right above its
// next landing cell completes a horizontal, rising or falling four of x.
std::vector<int> Reference(const Grille& g, int32_t x) {
  std::vector<int> v;
  for (int c = 1; c <= kColonnes; ++c) {
    const int r = RangeeLibre(g, c) + 1;
    if (r < 2 || r > kRangees) continue;
    if (CompleteQuatre(g, c, r, 1, 0, x) || CompleteQuatre(g, c, r, 1, 1, x) ||
        CompleteQuatre(g, c, r, 1, -1, x))
      v.push_back(c);
  }
  return v;
}

TEST(Interdiction, AgreesWithTheRuleOnPlayedBoards) {
  for (const Grille& g : PlateauxAuHasard(3000, 23))
    for (int32_t x : {kJaune, kRouge})
      ASSERT_EQ(Passe(g, x), Reference(g, x)) << FormatBoardText(g) << " x=" << x;
}

TEST(Interdiction, OnlyEverSetsFlags) {
  // A flag set earlier in the move stays, whatever the pass finds.
  EXPECT_EQ(Passe(Plateau("//////"), kJaune, {2}), (std::vector<int>{2}));
  EXPECT_EQ(Passe(Plateau("/21/21/21///"), kJaune, {5, 7}), (std::vector<int>{1, 5, 7}));
}

TEST(Interdiction, DoesNothingOnceTheMoveIsPlayed) {
  const Grille g = Plateau("/21/21/21///");
  EtatCpu etat;
  etat.CoupJoue = 1;
  HoteTest hote(etat);
  FixedRandom alea({});
  cpu::Coup(g, etat, hote, alea).Interdiction(kJaune);
  EXPECT_TRUE(Interdites(etat).empty());
}

}  // namespace
}  // namespace xalvor::test
