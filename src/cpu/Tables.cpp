// The CPU's tables, written as blocks of windows and shapes in the order the
// tests are tried; each expands at compile time into its flat list.
#include "cpu/Tables.h"

namespace xalvor::cpu {
namespace {

// clang-format off
constexpr auto H = Fenetre::H, H5 = Fenetre::H5, V = Fenetre::V, R = Fenetre::R, F = Fenetre::F;
constexpr auto Rangees = Boucle::RangeesDabord, Colonnes = Boucle::ColonnesDabord;
constexpr auto ParColonne = Ordre::ParColonneCible;
constexpr bool Interdit = true, Libre = false;

// ---- Three-token threats -------------------------------------------------

constexpr Essai kTroisEmpiles[] = {{"XXX-", 3}};
constexpr Essai kTroisAvecTrou[] = {{"-XXX", 0}, {"X-XX", 1}, {"XX-X", 2}, {"XXX-", 3}};

constexpr Bloc kBlocsTroisEnLigne[] = {
    // window  cols  rows  loop      shapes          support             forbidden  order
    {V,        1, 7, 1, 3, Colonnes, kTroisEmpiles,  Soutien::Aucun,     Libre},
    {H,        1, 4, 1, 6, Rangees,  kTroisAvecTrou, Soutien::SousCible, Libre,     ParColonne},
};

constexpr Bloc kBlocsDiagonale[] = {
    {R,        1, 4, 1, 3, Colonnes, kTroisAvecTrou, Soutien::SousCible, Libre,     ParColonne},
    {F,        1, 4, 4, 6, Colonnes, kTroisAvecTrou, Soutien::SousCible, Libre,     ParColonne},
};

// ---- Forbidden columns (gaps on row 1 give no test) ----------------------

constexpr Bloc kBlocsInterdiction[] = {
    {H,        1, 4, 2, 6, Rangees,  kTroisAvecTrou, Soutien::Aterrissage, Libre},
    {R,        1, 4, 1, 3, Colonnes, kTroisAvecTrou, Soutien::Aterrissage, Libre},
    {F,        1, 4, 4, 6, Colonnes, kTroisAvecTrou, Soutien::Aterrissage, Libre},
};

// ---- Pair patterns --------------------------------------------------------

// Horizontal pair: the empty cell beside the pair (the right one for -XX-).
constexpr Essai kPairesH[] = {{"XX--", 2}, {"-XX-", 3}, {"--XX", 1}};
// Five-cell gapped pair: middle, then left end, then right end.
constexpr Essai kPairesH5[] = {{"-X-X-", 2}, {"-X-X-", 0}, {"-X-X-", 4}};
// Diagonal pairs of the hard table.
constexpr Essai kPairesMontantesDifficile[] = {
    {"XX--", 2}, {"XX--", 3}, {"-XX-", 0}, {"-XX-", 3}, {"--XX", 0}, {"--XX", 1}};
constexpr Essai kPairesDescendantesDifficile[] = {
    {"XX--", 3}, {"XX--", 2}, {"-XX-", 0}, {"-XX-", 3}, {"--XX", 0}, {"--XX", 1}};
// Diagonal pairs of the expert table: all six two-token shapes, both targets.
constexpr Essai kPairesMontantesExtreme[] = {
    {"XX--", 2}, {"XX--", 3}, {"-XX-", 0}, {"-XX-", 3}, {"--XX", 0}, {"--XX", 1},
    {"X-X-", 1}, {"X-X-", 3}, {"X--X", 1}, {"X--X", 2}, {"-X-X", 0}, {"-X-X", 2}};
constexpr Essai kPairesDescendantesExtreme[] = {
    {"XX--", 3}, {"XX--", 2}, {"-XX-", 0}, {"-XX-", 3}, {"--XX", 0}, {"--XX", 1},
    {"X-X-", 1}, {"X-X-", 3}, {"X--X", 1}, {"X--X", 2}, {"-X-X", 0}, {"-X-X", 2}};
// Two stacked tokens under an empty cell; the cell above that is not read.
constexpr Essai kPaireVerticale[] = {{"XX-", 2}};

constexpr Bloc kBlocsFacile[] = {
    {H,        1, 4, 1, 1, Rangees,  kPairesH,       Soutien::VidesDuMotif, Libre},
};

constexpr Bloc kBlocsNormal[] = {
    {H,        1, 4, 1, 6, Rangees,  kPairesH,       Soutien::VidesDuMotif, Interdit},
};

constexpr Bloc kBlocsDifficile[] = {
    {H,        1, 4, 1, 6, Rangees,  kPairesH,                     Soutien::VidesDuMotif, Interdit},
    {R,        1, 4, 1, 3, Colonnes, kPairesMontantesDifficile,    Soutien::Cible,        Interdit},
    {F,        1, 4, 4, 6, Colonnes, kPairesDescendantesDifficile, Soutien::Cible,        Interdit},
    {V,        1, 7, 1, 3, Colonnes, kPaireVerticale,              Soutien::Aucun,        Interdit},
};

constexpr Bloc kBlocsExtreme[] = {
    {H,        1, 4, 1, 1, Rangees,  kPairesH,                     Soutien::VidesDuMotif, Interdit},
    {H5,       1, 3, 1, 1, Rangees,  kPairesH5,                    Soutien::VidesDuMotif, Interdit},
    {H,        1, 4, 2, 2, Rangees,  kPairesH,                     Soutien::VidesDuMotif, Interdit},
    {H5,       1, 3, 2, 2, Rangees,  kPairesH5,                    Soutien::VidesDuMotif, Interdit},
    {H,        1, 4, 3, 3, Rangees,  kPairesH,                     Soutien::VidesDuMotif, Interdit},
    {H5,       1, 3, 3, 3, Rangees,  kPairesH5,                    Soutien::VidesDuMotif, Interdit},
    {H,        1, 4, 4, 6, Rangees,  kPairesH,                     Soutien::VidesDuMotif, Interdit},
    {R,        1, 4, 1, 3, Colonnes, kPairesMontantesExtreme,      Soutien::Cible,        Interdit},
    {F,        1, 4, 4, 6, Colonnes, kPairesDescendantesExtreme,   Soutien::Cible,        Interdit},
    {V,        1, 7, 1, 3, Colonnes, kPaireVerticale,              Soutien::Aucun,        Interdit},
};

// clang-format on

constexpr auto kTroisEnLigne = Developpe<117>(kBlocsTroisEnLigne);
constexpr auto kDiagonale = Developpe<96>(kBlocsDiagonale);
constexpr auto kInterdiction = Developpe<168>(kBlocsInterdiction);
constexpr auto kFacile = Developpe<12>(kBlocsFacile);
constexpr auto kNormal = Developpe<72>(kBlocsNormal);
constexpr auto kDifficile = Developpe<237>(kBlocsDifficile);
constexpr auto kExtreme = Developpe<408>(kBlocsExtreme);

}  // namespace

std::span<const Test> TestsTroisEnLigne() {
  return kTroisEnLigne;
}
std::span<const Test> TestsDiagonale() {
  return kDiagonale;
}
std::span<const Test> TestsInterdiction() {
  return kInterdiction;
}
std::span<const Test> TableFacile() {
  return kFacile;
}
std::span<const Test> TableNormal() {
  return kNormal;
}
std::span<const Test> TableDifficile() {
  return kDifficile;
}
std::span<const Test> TableExtreme() {
  return kExtreme;
}

}  // namespace xalvor::cpu
