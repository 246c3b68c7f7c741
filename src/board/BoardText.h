#pragma once
// A board written as text: seven fields separated by '/', field c listing
// column c's tokens from the bottom, '1' yellow and '2' red; an empty field is
// an empty column. Example: "12//1111////".

#include <string>
#include <string_view>

#include "board/Grille.h"

namespace xalvor {

/// Fills `grille` (cells, column counts, NombreJetons; CouleurJeu is kept)
/// from `text`. On malformed text returns false, sets `error` to a one-line
/// description and leaves `grille` unchanged.
bool ParseBoardText(std::string_view text, Grille& grille, std::string& error);

/// Writes the tokens of each column, bottom up, in the same format. Reads each
/// column up to its count (clamped to 0..6); a board that keeps its invariants
/// parses back to the same cells and counts.
std::string FormatBoardText(const Grille& grille);

}  // namespace xalvor
