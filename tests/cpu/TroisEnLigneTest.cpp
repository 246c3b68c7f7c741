// Immediate wins and blocks: three of a colour that one token completes.
#include <gtest/gtest.h>

#include "Positions.h"

namespace xalvor::test {
namespace {

enum class Op { Ligne, Diagonale };

struct Cas {
  const char* nom;
  const char* plateau;
  Op op;
  int colonne;  // 0: nothing played
};

int Detection(const Grille& g, Op op, int32_t x) {
  return UneEtape(g, [&](cpu::Coup& c) {
    op == Op::Ligne ? c.DetectionTroisEnLigne(x) : c.DetectionDiagonale(x);
  });
}

// Tested colour yellow; each board is also run with the colours swapped for red.
const Cas kCas[] = {
    {"first stacked test V(1,1)", "111//////", Op::Ligne, 1},
    {"last stacked test V(7,3)", "//////22111", Op::Ligne, 7},
    {"H(1,1) -XXX: left end before right end", "/1/1/1///", Op::Ligne, 1},
    {"H(1,1) XXX-: target on row 1 needs nothing below", "1/1/1////", Op::Ligne, 4},
    {"H(1,6) -XXX: (1,1)..(1,5) occupied", "22222/222221/222221/222221///", Op::Ligne, 1},
    {"last test H(4,6) XXX-", "///222221/222221/222221/22222", Op::Ligne, 7},
    {"stacked tests before horizontal ones", "/1/1/1//111/", Op::Ligne, 6},
    {"gap not yet playable", "21/21/11////", Op::Ligne, 0},
    {"gap made playable by the other colour", "21/21/11/2///", Op::Ligne, 4},
    {"gap made playable by the tested colour", "21/21/11/1///", Op::Ligne, 4},
    {"line operation ignores diagonals", "/21/221/2221///", Op::Ligne, 0},
    {"first diagonal test R(1,1) -XXX", "/21/221/2221///", Op::Diagonale, 1},
    {"F(1,6) -XXX: (1,1)..(1,5) occupied", "22222/22221/2221/221///", Op::Diagonale, 1},
    {"R(1,1) XXX-: (4,1)..(4,3) occupied", "1/21/221/222///", Op::Diagonale, 4},
    {"F(1,6) XXX-: (4,1), (4,2) occupied", "222221/22221/2221/22///", Op::Diagonale, 4},
    {"last diagonal test F(4,4) XXX-, target on row 1", "///2221/221/21/", Op::Diagonale, 7},
    {"diagonal gap one row too high", "1/21/221/22///", Op::Diagonale, 0},
    {"diagonal operation ignores rows and columns", "111/1/1////", Op::Diagonale, 0},
};

TEST(TroisEnLigne, PlaysTheFirstColumnWhoseLowestEmptyCellCompletesFour) {
  for (const Cas& c : kCas) {
    const Grille g = Plateau(c.plateau);
    EXPECT_EQ(Detection(g, c.op, kJaune), c.colonne) << c.nom;
    EXPECT_EQ(Detection(Inverse(g), c.op, kRouge), c.colonne) << c.nom << " (red twin)";
    EXPECT_EQ(Detection(g, c.op, kRouge), Detection(Inverse(g), c.op, kJaune)) << c.nom;
  }
}

TEST(TroisEnLigne, TopGapNeedsEveryCellBelowItOccupied) {
  // (1,3) emptied under a full-looking column: play never makes this, the test still refuses it.
  Grille g = Plateau("22222/222221/222221/222221///");
  g.Case(1, 3) = kVide;
  EXPECT_EQ(Detection(g, Op::Ligne, kJaune), 0);
  g = Plateau("22222/22221/2221/221///");
  g.Case(1, 2) = kVide;
  EXPECT_EQ(Detection(g, Op::Diagonale, kJaune), 0);
}

// The rule in plain words: the line operation plays the leftmost column with
// three x stacked under an empty cell, else the leftmost column whose lowest
// empty cell completes a horizontal four; the diagonal operation the same for
// rising and falling fours.
int Reference(const Grille& g, Op op, int32_t x) {
  if (op == Op::Ligne) {
    for (int c = 1; c <= kColonnes; ++c)
      for (int r = 1; r <= 3; ++r)
        if (g.Case(c, r) == x && g.Case(c, r + 1) == x && g.Case(c, r + 2) == x &&
            g.Case(c, r + 3) == kVide)
          return c;
  }
  for (int c = 1; c <= kColonnes; ++c) {
    const int r = RangeeLibre(g, c);
    if (r == 0) continue;
    if (op == Op::Ligne && CompleteQuatre(g, c, r, 1, 0, x)) return c;
    if (op == Op::Diagonale &&
        (CompleteQuatre(g, c, r, 1, 1, x) || CompleteQuatre(g, c, r, 1, -1, x)))
      return c;
  }
  return 0;
}

TEST(TroisEnLigne, AgreesWithTheRuleOnPlayedBoards) {
  for (const Grille& g : PlateauxAuHasard(3000, 17))
    for (int32_t x : {kJaune, kRouge})
      for (Op op : {Op::Ligne, Op::Diagonale})
        ASSERT_EQ(Detection(g, op, x), Reference(g, op, x)) << FormatBoardText(g) << " x=" << x;
}

TEST(TroisEnLigne, DoesNothingOnceTheMoveIsPlayed) {
  const Grille g = Plateau("111//////");
  EtatCpu etat;
  etat.CoupJoue = 1;
  HoteTest hote(etat);
  FixedRandom alea({});
  cpu::Coup coup(g, etat, hote, alea);
  coup.DetectionTroisEnLigne(kJaune);
  coup.DetectionDiagonale(kJaune);
  EXPECT_TRUE(hote.colonnes.empty());
}

}  // namespace
}  // namespace xalvor::test
