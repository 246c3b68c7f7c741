#pragma once
// The CPU's tests as data. A table is a list of blocks; a block is a family
// of windows, the shapes tried on every window (each with its target), the
// support the target or the empty cells need, and whether the target column
// may be forbidden. The blocks expand at compile time into flat tests on bit
// masks of the board, which one matcher reads in order.

#include <array>
#include <cstdint>
#include <span>

namespace xalvor::cpu {

/// Bit of cell (c, r) in a board mask, in the order of Grille::Cases.
constexpr uint64_t Bit(int c, int r) {
  return uint64_t{1} << (6 * (c - 1) + (r - 1));
}

/// Direction of a window named by its first cell (c, r): H (c+i, r) with four
/// cells, H5 the same with five, V (c, r+i), R rising (c+i, r+i), F falling (c+i, r-i).
enum class Fenetre : uint8_t { H, H5, V, R, F };

/// Which cells below the shape must hold a token (any colour).
enum class Soutien : uint8_t {
  Aucun,         // none is read
  Cible,         // the cell directly below the target (none on row 1)
  VidesDuMotif,  // the cell directly below each empty cell of the shape (none on row 1)
  SousCible,     // every cell below the target, down to row 1
  Aterrissage,   // target on rows 2-6: the cell below it is empty, every cell under that is not
};

/// Loop order over a block's windows.
enum class Boucle : uint8_t {
  RangeesDabord,   // row by row, and in each row the columns left to right
  ColonnesDabord,  // column by column, and in each column the rows bottom to top
};

/// Order of a block's tests in its table.
enum class Ordre : uint8_t {
  Listee,           // as the loops give them
  ParColonneCible,  // consecutive such blocks merged, then grouped by target column 1..7
};

/// A shape over a window's positions (X tested colour, - empty) and its target position.
struct Essai {
  const char* motif;
  int8_t cible;
};

/// A family of windows and the tests tried on each, in order.
struct Bloc {
  Fenetre fenetre;
  int8_t colonneMin, colonneMax;  // first column of the windows
  int8_t rangeeMin, rangeeMax;    // first row of the windows
  Boucle boucle;
  std::span<const Essai> essais;
  Soutien soutien;
  bool interdiction;  // the target column must not be forbidden
  Ordre ordre = Ordre::Listee;
};

/// One flat test: every bit of x holds the tested colour, every bit of vide is
/// 0, every bit of occupe is not 0; the target column is `colonne`.
struct Test {
  uint64_t x = 0;
  uint64_t vide = 0;
  uint64_t occupe = 0;
  int8_t colonne = 0;
  bool interdiction = false;
};

namespace detail {

constexpr void Cellule(Fenetre f, int c, int r, int i, int& cc, int& rr) {
  switch (f) {
    case Fenetre::H:
    case Fenetre::H5:
      cc = c + i;
      rr = r;
      break;
    case Fenetre::V:
      cc = c;
      rr = r + i;
      break;
    case Fenetre::R:
      cc = c + i;
      rr = r + i;
      break;
    case Fenetre::F:
      cc = c + i;
      rr = r - i;
      break;
  }
}

/// Builds the test of shape e on window (c, r); false when the support rule
/// rules the test out (Aterrissage with the target on row 1). Runs at compile
/// time only: a table that breaks one of the checks below does not compile.
constexpr bool Construit(const Bloc& b, int c, int r, const Essai& e, Test& t) {
  t = Test{};
  int gc = 0, gr = 0;
  for (int i = 0; e.motif[i] != '\0'; ++i) {
    int cc = 0, rr = 0;
    Cellule(b.fenetre, c, r, i, cc, rr);
    if (cc < 1 || cc > 7 || rr < 1 || rr > 6) throw "window leaves the board";
    if (e.motif[i] == 'X') {
      t.x |= Bit(cc, rr);
    } else {
      t.vide |= Bit(cc, rr);
      if (b.soutien == Soutien::VidesDuMotif && rr > 1) t.occupe |= Bit(cc, rr - 1);
    }
    if (i == e.cible) {
      if (e.motif[i] != '-') throw "target is not an empty position";
      gc = cc;
      gr = rr;
    }
  }
  if (gc == 0) throw "target outside the shape";
  switch (b.soutien) {
    case Soutien::Aucun:
    case Soutien::VidesDuMotif:
      break;
    case Soutien::Cible:
      if (gr > 1) t.occupe |= Bit(gc, gr - 1);
      break;
    case Soutien::SousCible:
      for (int k = 1; k < gr; ++k) t.occupe |= Bit(gc, k);
      break;
    case Soutien::Aterrissage:
      if (gr == 1) return false;
      t.vide |= Bit(gc, gr - 1);
      for (int k = 1; k < gr - 1; ++k) t.occupe |= Bit(gc, k);
      break;
  }
  if ((t.x & t.vide) || (t.x & t.occupe) || (t.vide & t.occupe)) throw "a cell has two conditions";
  t.colonne = static_cast<int8_t>(gc);
  t.interdiction = b.interdiction;
  return true;
}

/// Stable sort of out[debut, fin) by target column.
constexpr void GroupeParColonne(Test* out, int debut, int fin) {
  for (int i = debut + 1; i < fin; ++i) {
    Test t = out[i];
    int j = i;
    for (; j > debut && out[j - 1].colonne > t.colonne; --j) out[j] = out[j - 1];
    out[j] = t;
  }
}

/// Expands the blocks into `out` (when not null); returns the number of tests.
constexpr int Developpe(std::span<const Bloc> blocs, Test* out) {
  int n = 0;
  int debutGroupe = 0;
  for (size_t k = 0; k < blocs.size(); ++k) {
    const Bloc& b = blocs[k];
    const bool groupe = b.ordre == Ordre::ParColonneCible;
    if (groupe && (k == 0 || blocs[k - 1].ordre != Ordre::ParColonneCible)) debutGroupe = n;
    const bool rangees = b.boucle == Boucle::RangeesDabord;
    const int e1 = rangees ? b.rangeeMin : b.colonneMin, e2 = rangees ? b.rangeeMax : b.colonneMax;
    const int i1 = rangees ? b.colonneMin : b.rangeeMin, i2 = rangees ? b.colonneMax : b.rangeeMax;
    for (int ext = e1; ext <= e2; ++ext) {
      for (int in = i1; in <= i2; ++in) {
        const int c = rangees ? in : ext, r = rangees ? ext : in;
        for (const Essai& e : b.essais) {
          Test t;
          if (!Construit(b, c, r, e, t)) continue;
          if (out) out[n] = t;
          ++n;
        }
      }
    }
    const bool finGroupe =
        groupe && (k + 1 == blocs.size() || blocs[k + 1].ordre != Ordre::ParColonneCible);
    if (finGroupe && out) GroupeParColonne(out, debutGroupe, n);
  }
  return n;
}

}  // namespace detail

/// The flat tests of a table of N tests; fails to compile when the blocks give another count.
template <size_t N>
constexpr std::array<Test, N> Developpe(std::span<const Bloc> blocs) {
  if (detail::Developpe(blocs, nullptr) != static_cast<int>(N)) throw "unexpected test count";
  std::array<Test, N> tests{};
  detail::Developpe(blocs, tests.data());
  return tests;
}

/// The board of one CPU move seen for one tested colour.
struct Masques {
  uint64_t x;     // cells holding the tested colour
  uint64_t vide;  // empty cells
};

/// True when test t holds on the board (the forbidden check aside).
inline bool Tient(const Test& t, const Masques& m) {
  return ((t.x & ~m.x) | (t.vide & ~m.vide) | (t.occupe & m.vide)) == 0;
}

/// From index i on, the first test whose x cells all hold the tested colour
/// (horsX = cells that do not); tests.size() when there is none. Most tests
/// fail there, so they are skipped four at a time without branching on each.
inline size_t ProchainCandidat(std::span<const Test> tests, size_t i, uint64_t horsX) {
  const size_t n = tests.size();
  while (i + 4 <= n && (((tests[i].x & horsX) != 0) & ((tests[i + 1].x & horsX) != 0) &
                        ((tests[i + 2].x & horsX) != 0) & ((tests[i + 3].x & horsX) != 0)))
    i += 4;
  while (i < n && (tests[i].x & horsX) != 0) ++i;
  return i;
}

/// Index of the first test that holds, its target column allowed by
/// `interdictions` (seven flags) where the test checks it; -1 when none holds.
inline int PremierTest(std::span<const Test> tests, const Masques& m,
                       const std::array<int32_t, 7>& interdictions) {
  const uint64_t horsX = ~m.x;
  for (size_t i = ProchainCandidat(tests, 0, horsX); i < tests.size();
       i = ProchainCandidat(tests, i + 1, horsX)) {
    const Test& t = tests[i];
    if (Tient(t, m) && !(t.interdiction && interdictions[static_cast<size_t>(t.colonne - 1)] != 0))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace xalvor::cpu
