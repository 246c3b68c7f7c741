#include "board/VerificationFin.h"

#include <cstddef>

namespace xalvor {

namespace {

// Cells are stored column by column, so a step of one column is 6 elements.
constexpr int Indice(int c, int r) {
  return kRangees * (c - 1) + (r - 1);
}

// Element step between neighbouring cells of a line in each direction.
constexpr int kPasVertical = 1;
constexpr int kPasHorizontal = kRangees;
constexpr int kPasDiagonaleBas = kRangees + 1;
constexpr int kPasDiagonaleHaut = kRangees - 1;

template <int Pas, int N>
bool Aligne(const int32_t* cases, int c, int r, int32_t couleur) {
  const int32_t* p = cases + Indice(c, r);
  for (int k = 0; k < N; ++k) {
    if (p[k * Pas] != couleur) return false;
  }
  return true;
}

struct Scan {
  const int32_t* cases;
  int32_t couleur;
  Combinaisons& rec;
  AffichageLignes& affichage;

  // Records the anchor (c, r) of a run of `direction` and has it shown.
  void Signale(Direction direction, int32_t longueur, int c, int r) {
    ColonneCombinaison(rec, direction) = c - 1;
    // The falling diagonal's row counts down from the top row.
    RangeeCombinaison(rec, direction) = direction == Direction::DiagonaleHaut ? r - 6 : r - 1;
    affichage.AffichageCombinaison(direction, longueur, rec);
  }

  void Verticales() {
    for (int c = 1; c <= kColonnes; ++c) {
      for (int r = 1; r <= kRangees - 3; ++r) {
        if (Aligne<kPasVertical, 4>(cases, c, r, couleur)) Signale(Direction::Verticale, 4, c, r);
      }
    }
  }

  // Windows of N cells along rows, bottom row first, each row from the left.
  template <int N>
  void Horizontales() {
    for (int r = 1; r <= kRangees; ++r) {
      for (int c = 1; c <= kColonnes + 1 - N; ++c) {
        if (Aligne<kPasHorizontal, N>(cases, c, r, couleur)) {
          Signale(Direction::Horizontale, N, c, r);
        }
      }
    }
  }

  // Rising windows of N cells by lower-left anchor, bottom row first.
  template <int N>
  void DiagonalesBas() {
    for (int r = 1; r <= kRangees + 1 - N; ++r) {
      for (int c = 1; c <= kColonnes + 1 - N; ++c) {
        if (Aligne<kPasDiagonaleBas, N>(cases, c, r, couleur)) {
          Signale(Direction::DiagonaleBas, N, c, r);
        }
      }
    }
  }

  // Falling windows of N cells by upper-left anchor, top row first.
  template <int N>
  void DiagonalesHaut() {
    for (int r = kRangees; r >= N; --r) {
      for (int c = 1; c <= kColonnes + 1 - N; ++c) {
        if (Aligne<kPasDiagonaleHaut, N>(cases, c, r, couleur)) {
          Signale(Direction::DiagonaleHaut, N, c, r);
        }
      }
    }
  }

  void Tout() {
    Verticales();

    // The longest windows of a direction always run; the shorter ones only
    // while nothing has been shown in that direction, so that a run is shown
    // once, by its full length.
    Horizontales<7>();
    if (rec.CombinaisonHorizontale == 0) Horizontales<6>();
    if (rec.CombinaisonHorizontale == 0) Horizontales<5>();
    if (rec.CombinaisonHorizontale == 0) Horizontales<4>();

    DiagonalesBas<6>();
    if (rec.CombinaisonDiagonaleBas == 0) DiagonalesBas<5>();
    if (rec.CombinaisonDiagonaleBas == 0) DiagonalesBas<4>();

    DiagonalesHaut<6>();
    if (rec.CombinaisonDiagonaleHaut == 0) DiagonalesHaut<5>();
    if (rec.CombinaisonDiagonaleHaut == 0) DiagonalesHaut<4>();
  }
};

}  // namespace

namespace {

// The record's anchor row, anchor column and length fields of one direction.
struct Champs {
  int32_t Combinaisons::*rangee;
  int32_t Combinaisons::*colonne;
  int32_t Combinaisons::*longueur;
};

const Champs& ChampsDe(Direction d) {
  using C = Combinaisons;
  static constexpr Champs kChamps[4] = {
      {&C::RangeeVerticale, &C::ColonneVerticale, &C::CombinaisonVerticale},
      {&C::RangeeHorizontale, &C::ColonneHorizontale, &C::CombinaisonHorizontale},
      {&C::RangeeDiagonaleBas, &C::ColonneDiagonaleBas, &C::CombinaisonDiagonaleBas},
      {&C::RangeeDiagonaleHaut, &C::ColonneDiagonaleHaut, &C::CombinaisonDiagonaleHaut},
  };
  // A value outside the enumeration reads as the last direction.
  const auto i = static_cast<size_t>(d);
  return kChamps[i < 4 ? i : 3];
}

}  // namespace

int32_t& RangeeCombinaison(Combinaisons& rec, Direction d) { return rec.*ChampsDe(d).rangee; }

int32_t& ColonneCombinaison(Combinaisons& rec, Direction d) { return rec.*ChampsDe(d).colonne; }

int32_t& LongueurCombinaison(Combinaisons& rec, Direction d) {
  return rec.*ChampsDe(d).longueur;
}

void AffichageLignes::AffichageCombinaison(Direction direction, int32_t longueur,
                                           Combinaisons& rec) {
  LongueurCombinaison(rec, direction) = longueur;
}

void VerificationFin(const Grille& grille, int32_t couleur, Combinaisons& rec,
                     AffichageLignes& affichage) {
  // Only a token colour can form a run; empty cells never do.
  if (couleur != kJaune && couleur != kRouge) return;
  Scan{grille.Cases.data(), couleur, rec, affichage}.Tout();
}

void VerificationFin(const Grille& grille, int32_t couleur, Combinaisons& rec) {
  AffichageLignes affichage;
  VerificationFin(grille, couleur, rec, affichage);
}

}  // namespace xalvor
