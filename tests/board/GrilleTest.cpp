/*
 * Checks the Grille layout. Cases holds the cells column by column, six to a column, so Case(c, r)
 * with 1-based c and r sits at (c - 1) * 6 + (r - 1); for example (7, 6) is at 41. Vide clears the
 * cells, heights and token count but keeps CouleurJeu.
 */
#include <gtest/gtest.h>

#include "board/Grille.h"

namespace xalvor {
namespace {

TEST(Grille, CellsAreStoredColumnByColumn) {
  Grille g;
  g.Case(1, 1) = kJaune;
  g.Case(1, 6) = kRouge;
  g.Case(2, 1) = kRouge;
  g.Case(7, 6) = kJaune;
  EXPECT_EQ(g.Cases[0], kJaune);
  EXPECT_EQ(g.Cases[5], kRouge);
  EXPECT_EQ(g.Cases[6], kRouge);
  EXPECT_EQ(g.Cases[41], kJaune);
}

TEST(Grille, VideEmptiesTheBoardAndKeepsTheColourToPlay) {
  Grille g;
  for (int c = 1; c <= kColonnes; ++c) {
    g.HauteurColonne(c) = kRangees;
    for (int r = 1; r <= kRangees; ++r) g.Case(c, r) = (c + r) % 2 ? kJaune : kRouge;
  }
  g.NombreJetons = kCases;
  g.CouleurJeu = kRouge;

  g.Vide();

  for (int32_t v : g.Cases) EXPECT_EQ(v, kVide);
  for (int32_t h : g.Hauteurs) EXPECT_EQ(h, 0);
  EXPECT_EQ(g.NombreJetons, 0);
  EXPECT_EQ(g.CouleurJeu, kRouge);
}

}  // namespace
}  // namespace xalvor
