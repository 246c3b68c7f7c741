#pragma once
// The records the game keeps in its database, as plain values, and the small rules that
// go with them (integers read from text, scores that never overflow, the screen size).

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

/// Row 0 of table Parametre: the player's settings. Defaults are those of a fresh file.
struct Parametres {
  std::int32_t Son = 1;         ///< 1 the button click sounds, 0 silent
  std::int32_t Jeton = 1;       ///< the local player's colour: 1 yellow, 2 red
  std::int32_t Langage = 1;     ///< row of the text table, 0..10
  std::int32_t Pays = 0;        ///< stored only
  std::int32_t Pion = 0;        ///< stored only
  std::int32_t Difficulte = 1;  ///< the CPU's strength, 1..4
  std::int32_t Timer = 1;       ///< stored only (1..5 would mean 60, 20, 15, 10, 5 s)
  std::int32_t Round = 1;       ///< stored only
  bool operator==(const Parametres&) const = default;
};

/// Seconds per move that a `Timer` setting stands for (1..5 -> 60, 20, 15, 10, 5), or
/// `unchanged` for any other value.
std::int32_t DureeTimerPour(std::int32_t timer, std::int32_t unchanged);

/// Row 0 of table Multi: the online-match record.
struct Multi {
  std::int32_t Debut = 0;    ///< who starts the next round: 0 the local player, 1 the opponent
  std::int32_t Colonne = 0;  ///< the move code last sent or received
  std::int32_t Flag1 = 0;
  std::int32_t Rank1 = 0;
  std::int32_t Score1 = 0;
  std::string Nom1;
  std::int32_t Flag2 = 0;
  std::int32_t Rank2 = 0;
  std::int32_t Score2 = 0;
  std::string Nom2 = "...";
  bool operator==(const Multi&) const = default;
};

/// Row 0 of table Dimension: the long and the short side of the game view, in points.
struct Dimensions {
  std::int32_t Longueur = 0;
  std::int32_t Largeur = 0;
  /// The long and short side of a view of `width` x `height` points, fractions dropped
  /// (767.5 x 1024 gives 1024, 767). Negative or absurd sizes give 0.
  static Dimensions fromView(double width, double height);
  /// True when either side is 0 or less: no usable size.
  bool vide() const { return Longueur <= 0 || Largeur <= 0; }
  bool operator==(const Dimensions&) const = default;
};

/// Reads an integer from stored text: leading white space skipped, an optional sign, the
/// decimal digits that follow; 0 without digits; saturated at the 32-bit limits.
std::int32_t EntierDeTexte(std::string_view text);

/// `score` + `points`, held at the 32-bit limits instead of overflowing.
std::int32_t AjoutePoints(std::int32_t score, std::int32_t points);

}  // namespace store
