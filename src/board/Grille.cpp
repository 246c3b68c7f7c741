/*
 * Resets a board to empty, keeping the colour to play.
 */
#include "board/Grille.h"

namespace xalvor {

void Grille::Vide() {
  Cases.fill(kVide);
  Hauteurs.fill(0);
  NombreJetons = 0;
}

}  // namespace xalvor
