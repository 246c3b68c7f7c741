/*
 * Checks ParseBoardText and FormatBoardText on a board written as seven '/'-separated fields, one
 * per column, each listing its tokens from the bottom up, with '1' for kJaune and '2' for kRouge.
 * Parsing replaces the whole position, sets the column heights and NombreJetons, and leaves
 * CouleurJeu alone. Formatting gives the same text back. Bad text fails with a one-line error and
 * leaves the board as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/BoardText.h"

namespace xalvor {
namespace {

// The fields are 12, empty, 1111, empty, empty, 222222 and empty, which gives 2 + 4 + 6 = 12
// tokens.
TEST(BoardText, ParsesColumnsBottomUp) {
  Grille g;
  g.CouleurJeu = kRouge;
  std::string error;
  ASSERT_TRUE(ParseBoardText("12//1111///222222/", g, error)) << error;
  EXPECT_EQ(g.Case(1, 1), kJaune);
  EXPECT_EQ(g.Case(1, 2), kRouge);
  EXPECT_EQ(g.Case(1, 3), kVide);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.Case(3, r), kJaune);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(g.Case(6, r), kRouge);
  EXPECT_EQ(g.HauteurColonne(1), 2);
  EXPECT_EQ(g.HauteurColonne(2), 0);
  EXPECT_EQ(g.HauteurColonne(3), 4);
  EXPECT_EQ(g.HauteurColonne(6), 6);
  EXPECT_EQ(g.HauteurColonne(7), 0);
  EXPECT_EQ(g.NombreJetons, 12);
  EXPECT_EQ(g.CouleurJeu, kRouge);
  EXPECT_EQ(FormatBoardText(g), "12//1111///222222/");
}

TEST(BoardText, ReplacesThePreviousPosition) {
  Grille g;
  std::string error;
  ASSERT_TRUE(ParseBoardText("111111/2/2/2/2/2/2", g, error));
  ASSERT_TRUE(ParseBoardText("//////", g, error));
  EXPECT_EQ(FormatBoardText(g), "//////");
  EXPECT_EQ(g.NombreJetons, 0);
  for (int32_t v : g.Cases) EXPECT_EQ(v, kVide);
}

TEST(BoardText, RejectsMalformedBoardsAndKeepsTheOldOne) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  const Case cases[] = {
      {"1/2/1/2/1/2/1/2", "8 fields"},
      {"//////1/", "8 fields"},
      {"1/2/1/2/1/2", "6 fields"},
      {"", "1 fields"},
      {"1111111//////", "column 1 has more than 6"},
      {"//////2222222", "column 7 has more than 6"},
      {"/10/////", "column 2 has '0'"},
      {"///x///", "column 4 has 'x'"},
      {"1 //////", "column 1 has ' '"},
      {"//////\xff", "column 7 has 0xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Grille g;
    std::string error;
    // Each case starts from a valid two-token board, so a failed parse can be shown to leave it
    // untouched.
    ASSERT_TRUE(ParseBoardText("12//////", g, error));
    EXPECT_FALSE(ParseBoardText(c.text, g, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(FormatBoardText(g), "12//////");
    EXPECT_EQ(g.NombreJetons, 2);
  }
}

}  // namespace
}  // namespace xalvor
