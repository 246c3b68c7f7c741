// Pair tables of the four strengths: order of the tests, support rules and
// forbidden checks.
#include <gtest/gtest.h>

#include <span>

#include "Positions.h"
#include "cpu/Tables.h"

namespace xalvor::test {
namespace {

using cpu::Bit;
using TableFn = std::span<const cpu::Test> (*)();

// One blocking case: the strength's table, the board, the columns flagged as forbidden before the
// pass, and the column expected to be played.
struct Cas {
  const char* nom;
  TableFn table;
  const char* plateau;
  std::initializer_list<int> interdites;
  int colonne;  // 0: nothing played
};

// Runs the table's blocking pass for colour x as a single CPU step with the given columns
// pre-forbidden, and returns what UneEtape reports, which the cases compare with a column or with
// 0.
int Blocage(TableFn table, const Grille& g, int32_t x, std::initializer_list<int> interdites) {
  return UneEtape(
      g, [&](cpu::Coup& c) { c.Blocage(table(), x); }, interdites);
}

// Short names for the four strength tables, so the case list reads as one column of strengths.
constexpr TableFn Facile = cpu::TableFacile, Normal = cpu::TableNormal,
                  Difficile = cpu::TableDifficile, Extreme = cpu::TableExtreme;

// Tested colour yellow, the other tokens red; each board is also run with the
// colours swapped for the red twin.
const Cas kCas[] = {
    // Easy and normal: horizontal pairs, the cell beside the pair.
    {"--XX on row 1: test 3", Facile, "//1/1///", {}, 2},
    {"--XX on row 1: test 3", Normal, "//1/1///", {}, 2},
    {"column 2 forbidden: test 5, H(2,1) -XX-", Normal, "//1/1///", {2}, 5},
    {"easy ignores the forbidden flags", Facile, "//1/1///", {2}, 2},
    {"-XX-: the right-hand cell", Facile, "/1/1////", {}, 4},
    {"XXX- matches nothing, next window XX--", Normal, "1/1/1////", {}, 4},
    {"the other colour in a needed empty cell", Normal, "/1/1/2///", {}, 0},
    {"row 2 pair, one empty cell not playable", Normal, "21/21/2////", {}, 0},
    {"row 2 pair, both empty cells playable: test 13", Normal, "21/21/2/2///", {}, 3},
    {"easy looks at row 1 only", Facile, "21/21/2/2///", {}, 0},
    {"test 14", Normal, "2/21/21/2///", {}, 4},
    {"test 72", Normal, "///22222/22222/222221/222221", {}, 5},
    {"the lower row first: row 2 pair before row 3 pair", Normal, "22/22/221/211/21/2/2", {}, 6},
    {"column 6 forbidden: the row 3 pair", Normal, "22/22/221/211/21/2/2", {6}, 2},
    // Hard: horizontal, rising, falling, vertical blocks.
    {"empty board", Difficile, "//////", {}, 0},
    {"diagonal pair needs only its target playable: test 73", Difficile, "1/21/22////", {}, 3},
    {"both rising targets playable: the earlier test", Difficile, "1/21/22/222///", {}, 3},
    {"falling XX-- tries p3 first: test 145", Difficile, "2221/221/2////", {}, 4},
    {"column 4 forbidden: test 146", Difficile, "2221/221/2////", {4}, 3},
    {"horizontal block before diagonal block", Difficile, "1/21/22//1/1/", {}, 7},
    {"vertical pair: test 220", Difficile, "/11/////", {}, 2},
    {"vertical pair on rows 4 and 5 is not tested", Difficile, "22211//////", {}, 0},
    {"pair in two windows: the first window, test 75", Difficile, "/21/221////", {}, 1},
    {"hard has no gapped diagonal shapes", Difficile, "1/2/221/222///", {}, 0},
    {"rising block before falling block", Difficile, "2222/2221/221/1/21/22/", {}, 6},
    {"column 6 forbidden: the falling pair", Difficile, "2222/2221/221/1/21/22/", {6}, 1},
    {"diagonal block before vertical block", Difficile, "/21/221////11", {}, 1},
    // Expert.
    {"H5 -X-X- middle: test 13", Extreme, "/1//1///", {}, 3},
    {"H5 left end: test 14", Extreme, "/1//1///", {3}, 1},
    {"H5 right end: test 15", Extreme, "/1//1///", {1, 3}, 5},
    {"H5 all targets forbidden", Extreme, "/1//1///", {1, 3, 5}, 0},
    {"no H5 test on row 4", Extreme, "222/2221/222/2221/222//", {}, 0},
    {"H5 needs every empty cell playable", Extreme, "/21/2/21/2//", {}, 0},
    {"H5 on row 2: test 34", Extreme, "2/21/2/21/2//", {}, 3},
    {"row 4 after the H5 tests of row 3: test 64", Extreme, "2221/2221/222/222///", {}, 3},
    {"falling XX-- p3 on row 1: test 244", Extreme, "2221/221/2////", {}, 4},
    {"column 4 forbidden: test 245", Extreme, "2221/221/2////", {4}, 3},
    {"rising XX-- p2, far cell not playable: test 100", Extreme, "1/21/22////", {}, 3},
    {"X-X- p1: test 106", Extreme, "1/2/221/222///", {}, 2},
    {"X-X- p3: test 107", Extreme, "1/2/221/222///", {2}, 4},
    {"X-X- both targets forbidden", Extreme, "1/2/221/222///", {2, 4}, 0},
    {"horizontal pair needs both empty cells playable", Extreme, "21/21/2////", {}, 0},
    {"vertical pair on rows 3 and 4: test 390", Extreme, "2211//////", {}, 1},
    {"vertical pair on rows 4 and 5 is not tested", Extreme, "22211//////", {}, 0},
    {"diagonal before vertical: test 102", Extreme, "/21/221////11", {}, 1},
    {"the cell below a vertical pair is not read: test 389", Extreme, "111//////", {}, 1},
};

// Every case runs twice: as written with yellow tested, and with the colours swapped and red
// tested. Both runs must give the same column, so no table may depend on which colour is which.
TEST(Motifs, FirstTestThatHoldsPlays) {
  for (const Cas& c : kCas) {
    const Grille g = Plateau(c.plateau);
    EXPECT_EQ(Blocage(c.table, g, kJaune, c.interdites), c.colonne) << c.nom;
    EXPECT_EQ(Blocage(c.table, Inverse(g), kRouge, c.interdites), c.colonne)
        << c.nom << " (red twin)";
  }
}

// This board makes the expert table play column 3 when the move is still open (case "H5 -X-X-
// middle"). With CoupJoue already set, the pass must leave the host without any column.
TEST(Motifs, DoesNothingOnceTheMoveIsPlayed) {
  const Grille g = Plateau("/1//1///");
  EtatCpu etat;
  etat.CoupJoue = 1;
  HoteTest hote(etat);
  FixedRandom alea({});
  cpu::Coup(g, etat, hote, alea).Blocage(cpu::TableExtreme(), kJaune);
  EXPECT_TRUE(hote.colonnes.empty());
}

// Numbered tests of the tables: the cells that hold X, the cells that must be
// occupied below, and the target column.
struct Numero {
  // Accessor for the table under test; it also accepts the threat and diagonal tables, which share
  // the cpu::Test type.
  TableFn table;
  // Position in the table counting from 1; entry numero - 1 is read.
  int numero;  // 1-based
  // Mask of the cells that must hold the tested colour.
  uint64_t x;
  // Mask of the cells that must be occupied, in any colour, for the test to apply.
  uint64_t occupe;
  // Column the test plays when it holds.
  int colonne;
};

// Pins individual entries to their positions, so any insertion or reordering shows up as a
// mismatch. For example, entry 13 of the normal table needs a pair at Bit(1,2) and Bit(2,2) plus
// Bit(3,1) and Bit(4,1) occupied, and it targets column 3.
TEST(Motifs, NumberedTestsStandWhereTheTableListsThem) {
  const Numero kNumeros[] = {
      {Facile, 1, Bit(1, 1) | Bit(2, 1), 0, 3},
      {Facile, 12, Bit(6, 1) | Bit(7, 1), 0, 5},
      {Normal, 13, Bit(1, 2) | Bit(2, 2), Bit(3, 1) | Bit(4, 1), 3},
      {Normal, 14, Bit(2, 2) | Bit(3, 2), Bit(1, 1) | Bit(4, 1), 4},
      {Normal, 72, Bit(6, 6) | Bit(7, 6), Bit(4, 5) | Bit(5, 5), 5},
      {Difficile, 73, Bit(1, 1) | Bit(2, 2), Bit(3, 2), 3},
      {Difficile, 74, Bit(1, 1) | Bit(2, 2), Bit(4, 3), 4},
      {Difficile, 75, Bit(2, 2) | Bit(3, 3), 0, 1},
      {Difficile, 145, Bit(1, 4) | Bit(2, 3), 0, 4},
      {Difficile, 146, Bit(1, 4) | Bit(2, 3), Bit(3, 1), 3},
      {Difficile, 237, Bit(7, 3) | Bit(7, 4), 0, 7},
      {Extreme, 1, Bit(1, 1) | Bit(2, 1), 0, 3},
      {Extreme, 13, Bit(2, 1) | Bit(4, 1), 0, 3},
      {Extreme, 34, Bit(2, 2) | Bit(4, 2), Bit(1, 1) | Bit(3, 1) | Bit(5, 1), 3},
      {Extreme, 64, Bit(1, 4) | Bit(2, 4), Bit(3, 3) | Bit(4, 3), 3},
      {Extreme, 100, Bit(1, 1) | Bit(2, 2), Bit(3, 2), 3},
      {Extreme, 106, Bit(1, 1) | Bit(3, 3), Bit(2, 1), 2},
      {Extreme, 244, Bit(1, 4) | Bit(2, 3), 0, 4},
      {Extreme, 245, Bit(1, 4) | Bit(2, 3), Bit(3, 1), 3},
      {Extreme, 388, Bit(1, 1) | Bit(1, 2), 0, 1},
      {Extreme, 408, Bit(7, 3) | Bit(7, 4), 0, 7},
      {cpu::TestsTroisEnLigne, 1, Bit(1, 1) | Bit(1, 2) | Bit(1, 3), 0, 1},
      {cpu::TestsTroisEnLigne, 21, Bit(7, 3) | Bit(7, 4) | Bit(7, 5), 0, 7},
      {cpu::TestsTroisEnLigne, 22, Bit(2, 1) | Bit(3, 1) | Bit(4, 1), 0, 1},
      {cpu::TestsTroisEnLigne, 117, Bit(4, 6) | Bit(5, 6) | Bit(6, 6),
       Bit(7, 1) | Bit(7, 2) | Bit(7, 3) | Bit(7, 4) | Bit(7, 5), 7},
      {cpu::TestsDiagonale, 1, Bit(2, 2) | Bit(3, 3) | Bit(4, 4), 0, 1},
  };
  // The size check stops the test before indexing past the end of a table shorter than the number
  // listed.
  for (const Numero& n : kNumeros) {
    const auto tests = n.table();
    ASSERT_LE(static_cast<size_t>(n.numero), tests.size());
    const cpu::Test& t = tests[static_cast<size_t>(n.numero - 1)];
    EXPECT_EQ(t.x, n.x) << "test " << n.numero;
    EXPECT_EQ(t.occupe, n.occupe) << "test " << n.numero;
    EXPECT_EQ(t.colonne, n.colonne) << "test " << n.numero;
  }
}

// Counts the tests per target column; target columns 1 to 7 land in slots 0 to 6.
std::vector<int> ParColonne(std::span<const cpu::Test> tests) {
  std::vector<int> n(7, 0);
  for (const auto& t : tests) ++n[static_cast<size_t>(t.colonne - 1)];
  return n;
}

// The forbidden and diagonal tables have mirror-symmetric counts, for example 10, 21, 32, 42 and
// back down; the hard table's counts are not symmetric.
TEST(Motifs, TestsPerTargetColumn) {
  using V = std::vector<int>;
  EXPECT_EQ(ParColonne(cpu::TableDifficile()), (V{15, 27, 39, 57, 45, 33, 21}));
  EXPECT_EQ(ParColonne(cpu::TestsInterdiction()), (V{10, 21, 32, 42, 32, 21, 10}));
  EXPECT_EQ(ParColonne(cpu::TestsDiagonale()), (V{6, 12, 18, 24, 18, 12, 6}));
  // Threat tests come grouped by target column, the stacked ones first.
  const auto ligne = cpu::TestsTroisEnLigne();
  // Starting at i = 22 compares tests 22 and 23 first, so the first 21 stacked tests are left out
  // of the ordering check; from test 22 on, target columns never decrease.
  for (size_t i = 22; i < ligne.size(); ++i) EXPECT_LE(ligne[i - 1].colonne, ligne[i].colonne);
  for (size_t i = 1; i < cpu::TestsDiagonale().size(); ++i)
    EXPECT_LE(cpu::TestsDiagonale()[i - 1].colonne, cpu::TestsDiagonale()[i].colonne);
}

}  // namespace
}  // namespace xalvor::test
