/*
 * Converts a board to and from the '/'-separated column text. Parsing fills a copy and assigns it
 * back only after the whole text has checked out, so a failed parse leaves the caller's board as
 * it was. Formatting writes each column's counted cells back out in the same order.
 */
#include "board/BoardText.h"

#include <cstdio>

namespace xalvor {

namespace {

std::string Describe(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  // Printable ASCII is shown in quotes, and anything else as hex, so a tab reads 0x09.
  if (u >= 0x20 && u < 0x7f) return std::string("'") + ch + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", u);
  return buf;
}

}  // namespace

bool ParseBoardText(std::string_view text, Grille& grille, std::string& error) {
  Grille g = grille;
  g.Vide();
  int c = 1;
  // The loop runs one step past the end so that the last field closes like one ended by '/'. Field
  // c is counted this way, so "12//1111////" finishes with c = 7.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/') {
      // An eighth '/' stops the scan with c = 8, and the count check below then reports it.
      if (i < text.size() && ++c > kColonnes) break;  // counted below
      continue;
    }
    const char ch = text[i];
    if (ch != '1' && ch != '2') {
      error = "board: column " + std::to_string(c) + " has " + Describe(ch) +
              ", expected 1 (yellow) or 2 (red)";
      return false;
    }
    if (g.HauteurColonne(c) == kRangees) {
      error = "board: column " + std::to_string(c) + " has more than " + std::to_string(kRangees) +
              " tokens";
      return false;
    }
    // Pre-incrementing the height gives the new row, so an empty column takes row 1; ch - '0'
    // stores 1 or 2.
    g.Case(c, ++g.HauteurColonne(c)) = ch - '0';
    ++g.NombreJetons;
  }
  if (c != kColonnes) {
    size_t fields = 1;
    for (char ch : text) fields += ch == '/';
    error = "board: " + std::to_string(fields) + " fields separated by '/', expected " +
            std::to_string(kColonnes);
    return false;
  }
  grille = g;
  return true;
}

std::string FormatBoardText(const Grille& grille) {
  std::string out;
  for (int c = 1; c <= kColonnes; ++c) {
    if (c > 1) out += '/';
    // The clamp keeps a bad count from reading past the column's six cells.
    const int h = grille.HauteurColonne(c) < 0          ? 0
                  : grille.HauteurColonne(c) > kRangees ? kRangees
                                                        : grille.HauteurColonne(c);
    for (int r = 1; r <= h; ++r) out += static_cast<char>('0' + grille.Case(c, r));
  }
  return out;
}

}  // namespace xalvor
