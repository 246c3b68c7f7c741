/*
 * Tests VerificationFin, which scans a Grille for runs of four or more tokens of one colour and
 * passes each run it shows to AffichageCombinaison. Enregistreur logs every call with the position
 * the scan wrote into the record, then lets the base display set the length. Each kCas entry gives
 * a board, a starting record and the expected calls, and Attendu replays those calls to build the
 * expected final record. Every case runs for yellow and, on the colour-swapped board, for red.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board/VerificationFin.h"

namespace xalvor {
namespace {

// One call of the display, with the position fields as they were at the call.
struct Appel {
  Direction direction;
  int32_t longueur;
  int32_t rangee;
  int32_t colonne;
  bool operator==(const Appel&) const = default;
};

// Lets gtest print an Appel in failure messages; kNoms is indexed by the direction's integer
// value.
void PrintTo(const Appel& a, std::ostream* os) {
  static const char* const kNoms[] = {"vertical", "horizontal", "rising", "falling"};
  *os << kNoms[static_cast<int>(a.direction)] << a.longueur << "(row " << a.rangee << ", col "
      << a.colonne << ")";
}

// Verticals are always shown at length 4: a longer column run gives one call per window of four,
// as the full-board case shows.
Appel V(int32_t r, int32_t c) {
  return {Direction::Verticale, 4, r, c};
}
Appel H(int32_t n, int32_t r, int32_t c) {
  return {Direction::Horizontale, n, r, c};
}
// DiagonaleBas is the rising diagonal and DiagonaleHaut the falling one, matching the case names
// in kCas.
Appel B(int32_t n, int32_t r, int32_t c) {
  return {Direction::DiagonaleBas, n, r, c};
}
Appel D(int32_t n, int32_t r, int32_t c) {
  return {Direction::DiagonaleHaut, n, r, c};
}

class Enregistreur : public AffichageLignes {
 public:
  std::vector<Appel> appels;
  // The row and column are read before the base call, so they are what the scan wrote for this
  // run; the base call then sets only the length.
  void AffichageCombinaison(Direction d, int32_t n, Combinaisons& rec) override {
    appels.push_back({d, n, RangeeCombinaison(rec, d), ColonneCombinaison(rec, d)});
    AffichageLignes::AffichageCombinaison(d, n, rec);
  }
};

// Cells are written as the game names them: 73 is column 7, row 3.
Grille Plateau(const std::vector<int>& jaunes, const std::vector<int>& rouges = {}) {
  Grille g;
  for (int cr : jaunes) g.Case(cr / 10, cr % 10) = kJaune;
  for (int cr : rouges) g.Case(cr / 10, cr % 10) = kRouge;
  return g;
}

// Swaps yellow and red and leaves every other value, empty included, as it is, so the red scan can
// be checked against the yellow table.
Grille Echange(Grille g) {
  for (int32_t& v : g.Cases) v = v == kJaune ? kRouge : v == kRouge ? kJaune : v;
  return g;
}

// All 42 cells as column-row numbers, column by column: 11 to 16, then 21 onward, up to 76.
std::vector<int> Toutes() {
  std::vector<int> cells;
  for (int c = 1; c <= 7; ++c)
    for (int r = 1; r <= 6; ++r) cells.push_back(10 * c + r);
  return cells;
}

struct Cas {
  std::string nom;
  std::vector<int> jaunes;
  std::vector<int> rouges;
  std::vector<Appel> appels;
  Combinaisons depart{};  // the record as the scan finds it
};

// The record after the scan: what it started with, plus the last call of each
// direction (position as written, length as shown).
Combinaisons Attendu(const Cas& cas) {
  // Calls are replayed in order, so when a direction is shown twice, the later call's position and
  // length are the ones kept.
  Combinaisons rec = cas.depart;
  for (const Appel& a : cas.appels) {
    RangeeCombinaison(rec, a.direction) = a.rangee;
    ColonneCombinaison(rec, a.direction) = a.colonne;
    LongueurCombinaison(rec, a.direction) = a.longueur;
  }
  return rec;
}

void ExpectRecord(const Combinaisons& got, const Combinaisons& want) {
  const Direction all[] = {Direction::Verticale, Direction::Horizontale, Direction::DiagonaleBas,
                           Direction::DiagonaleHaut};
  // The accessors are assigned through in Attendu, so they take a modifiable record; these copies
  // let the const arguments be read.
  Combinaisons g = got, w = want;
  for (Direction d : all) {
    SCOPED_TRACE(static_cast<int>(d));
    EXPECT_EQ(RangeeCombinaison(g, d), RangeeCombinaison(w, d));
    EXPECT_EQ(ColonneCombinaison(g, d), ColonneCombinaison(w, d));
    EXPECT_EQ(LongueurCombinaison(g, d), LongueurCombinaison(w, d));
  }
}

// A record with only the four lengths set, used as depart to mark directions as already shown.
Combinaisons Longueurs(int32_t v, int32_t h, int32_t bas, int32_t haut) {
  Combinaisons rec;
  rec.CombinaisonVerticale = v;
  rec.CombinaisonHorizontale = h;
  rec.CombinaisonDiagonaleBas = bas;
  rec.CombinaisonDiagonaleHaut = haut;
  return rec;
}

// A full board without four in a row: columns alternate 112211 and 221122.
const std::vector<int> kNulJaunes = {11, 12, 15, 16, 23, 24, 31, 32, 35, 36, 43,
                                     44, 51, 52, 55, 56, 63, 64, 71, 72, 75, 76};
const std::vector<int> kNulRouges = {13, 14, 21, 22, 25, 26, 33, 34, 41, 42,
                                     45, 46, 53, 54, 61, 62, 65, 66, 73, 74};

// Positions are 0-based: H(5, 0, 1) is a five on the bottom row starting at column 2. A falling
// diagonal counts rows from the one through the top-left cell, so 16 to 61 is row 0 and a four
// starting at 14 is row -2. With a length of 4 already in depart, a horizontal five is not shown
// but a seven is, and diagonal fives are not shown but sixes are. The full board gives 21 vertical
// windows, one seven per row and two sixes per diagonal direction, for 31 calls.
const std::vector<Cas> kCas = {
    {"empty board", {}, {}, {}},
    {"full board without a run", kNulJaunes, kNulRouges, {}},
    {"three in a row, broken four", {11, 21, 31, 12, 22, 42, 52}, {32}, {}},
    {"vertical in the last column", {73, 74, 75, 76}, {}, {V(2, 6)}},
    {"five along the bottom row", {21, 31, 41, 51, 61}, {}, {H(5, 0, 1)}},
    {"six along row 2", {12, 22, 32, 42, 52, 62}, {}, {H(6, 1, 0)}},
    {"the whole top row", {16, 26, 36, 46, 56, 66, 76}, {}, {H(7, 5, 0)}},
    {"four at the right end of the top row", {46, 56, 66, 76}, {}, {H(4, 5, 3)}},
    {"rising six", {11, 22, 33, 44, 55, 66}, {}, {B(6, 0, 0)}},
    {"rising five", {22, 33, 44, 55, 66}, {}, {B(5, 1, 1)}},
    {"rising four at the last anchor", {43, 54, 65, 76}, {}, {B(4, 2, 3)}},
    {"falling six", {16, 25, 34, 43, 52, 61}, {}, {D(6, 0, 0)}},
    {"falling five one row down", {15, 24, 33, 42, 51}, {}, {D(5, -1, 0)}},
    {"falling four two rows down", {14, 23, 32, 41}, {}, {D(4, -2, 0)}},
    {"falling four at the last anchor", {44, 53, 62, 71}, {}, {D(4, -2, 3)}},
    {"vertical and horizontal through one token",
     {11, 12, 13, 14, 24, 34, 44},
     {},
     {V(0, 0), H(4, 3, 0)}},
    {"four directions through one token, shown in direction order",
     {41, 42, 43, 44, 14, 24, 34, 11, 22, 33, 53, 62, 71},
     {},
     {V(0, 3), H(4, 3, 0), B(4, 0, 0), D(4, -2, 3)}},
    {"two verticals: left column first, the record keeps the later",
     {12, 13, 14, 15, 71, 72, 73, 74},
     {},
     {V(1, 0), V(0, 6)}},
    {"two horizontal fours in one step: both shown, lower row first",
     {41, 51, 61, 71, 13, 23, 33, 43},
     {},
     {H(4, 0, 3), H(4, 2, 0)}},
    {"two rising fours: lower row first",
     {13, 24, 35, 46, 41, 52, 63, 74},
     {},
     {B(4, 0, 3), B(4, 2, 0)}},
    {"two falling fours: upper row first",
     {44, 53, 62, 71, 16, 25, 34, 43},
     {},
     {D(4, 0, 0), D(4, -2, 3)}},
    {"two horizontal sevens are both shown",
     {11, 21, 31, 41, 51, 61, 71, 13, 23, 33, 43, 53, 63, 73},
     {},
     {H(7, 0, 0), H(7, 2, 0)}},
    {"a horizontal five hides a separate four",
     {11, 21, 31, 41, 51, 44, 54, 64, 74},
     {},
     {H(5, 0, 0)}},
    {"a rising five hides a separate four", {11, 22, 33, 44, 55, 41, 52, 63, 74}, {}, {B(5, 0, 0)}},
    {"a falling five hides a separate four",
     {16, 25, 34, 43, 52, 44, 53, 62, 71},
     {},
     {D(5, 0, 0)}},
    {"a shown horizontal skips the shorter steps",
     {11, 21, 31, 41, 51},
     {},
     {},
     Longueurs(0, 4, 0, 0)},
    {"a shown horizontal does not skip the seven",
     {11, 21, 31, 41, 51, 61, 71},
     {},
     {H(7, 0, 0)},
     Longueurs(0, 4, 0, 0)},
    {"shown diagonals skip their shorter steps",
     {22, 33, 44, 55, 66, 15, 24, 33, 42, 51},
     {},
     {},
     Longueurs(0, 0, 4, 4)},
    {"shown diagonals do not skip their sixes",
     {11, 22, 33, 44, 55, 66, 16, 25, 34, 43, 52, 61},
     {},
     {B(6, 0, 0), D(6, 0, 0)},
     Longueurs(0, 0, 4, 4)},
    {"a shown vertical changes nothing", {31, 32, 33, 34}, {}, {V(0, 2)}, Longueurs(4, 0, 0, 0)},
    {"full board of one colour: every vertical, then only the longest windows",
     Toutes(),
     {},
     {V(0, 0),    V(1, 0),    V(2, 0),    V(0, 1),    V(1, 1),    V(2, 1),    V(0, 2),
      V(1, 2),    V(2, 2),    V(0, 3),    V(1, 3),    V(2, 3),    V(0, 4),    V(1, 4),
      V(2, 4),    V(0, 5),    V(1, 5),    V(2, 5),    V(0, 6),    V(1, 6),    V(2, 6),
      H(7, 0, 0), H(7, 1, 0), H(7, 2, 0), H(7, 3, 0), H(7, 4, 0), H(7, 5, 0), B(6, 0, 0),
      B(6, 0, 1), D(6, 0, 0), D(6, 0, 1)}},
};

// Calls are compared in full, order included, so a run shown twice or out of turn fails.
TEST(VerificationFin, ReportsEachRunOnceInScanOrder) {
  for (const Cas& cas : kCas) {
    SCOPED_TRACE(cas.nom);
    const Grille g = Plateau(cas.jaunes, cas.rouges);

    Enregistreur jaune;
    Combinaisons rec = cas.depart;
    VerificationFinJaune(g, rec, jaune);
    EXPECT_EQ(jaune.appels, cas.appels);
    ExpectRecord(rec, Attendu(cas));

    // The red scan on the swapped board makes the same calls.
    Enregistreur rouge;
    Combinaisons recRouge = cas.depart;
    VerificationFinRouge(Echange(g), recRouge, rouge);
    EXPECT_EQ(rouge.appels, cas.appels);
    ExpectRecord(recRouge, Attendu(cas));
  }
}

// A red scan of a yellow-only board makes no call and leaves the starting record as it was given.
TEST(VerificationFin, IgnoresRunsOfTheOtherColour) {
  for (const Cas& cas : kCas) {
    if (!cas.rouges.empty()) continue;  // only boards whose runs are all yellow
    SCOPED_TRACE(cas.nom);
    Enregistreur rouge;
    Combinaisons rec = cas.depart;
    VerificationFinRouge(Plateau(cas.jaunes), rec, rouge);
    EXPECT_TRUE(rouge.appels.empty());
    ExpectRecord(rec, cas.depart);
  }
}

// Called directly, the base display writes only length 6 and keeps row 3 and column 2; Total then
// comes to that 6.
TEST(VerificationFin, DefaultDisplaySetsOnlyTheLengthField) {
  Combinaisons rec;
  rec.RangeeHorizontale = 3;
  rec.ColonneHorizontale = 2;
  AffichageLignes().AffichageCombinaison(Direction::Horizontale, 6, rec);
  Combinaisons want;
  want.RangeeHorizontale = 3;
  want.ColonneHorizontale = 2;
  want.CombinaisonHorizontale = 6;
  ExpectRecord(rec, want);
  EXPECT_EQ(rec.Total(), 6);
}

TEST(VerificationFin, OnlyTokenColoursFormRuns) {
  // An empty board would match every window if "empty" were scanned.
  for (int32_t couleur : {kVide, 3, -1}) {
    Enregistreur e;
    Combinaisons rec;
    VerificationFin(Grille{}, couleur, rec, e);
    EXPECT_TRUE(e.appels.empty()) << couleur;
    EXPECT_EQ(rec.Total(), 0);
  }
}

// Column 1 rows 1 to 4 and row 4 columns 1 to 5 share token 14, giving a vertical four and a
// horizontal five, whose lengths sum to 9 for the caller.
TEST(VerificationFin, VerticalAndHorizontalAddUpForTheCaller) {
  Combinaisons rec;
  VerificationFin(Plateau({11, 12, 13, 14, 24, 34, 44, 54}), kJaune, rec);
  EXPECT_EQ(rec.CombinaisonVerticale, 4);
  EXPECT_EQ(rec.CombinaisonHorizontale, 5);
  EXPECT_EQ(rec.Total(), 9);
}

}  // namespace
}  // namespace xalvor
