#pragma once
// The win scan: finds every run of four or more tokens of one colour on the
// board, records its place in the winning-run record and has it outlined.

#include <cstdint>

#include "board/Grille.h"

namespace xalvor {

/// The four directions of a run, named after the record's fields.
enum class Direction {
  Verticale,      ///< up a column; anchor = lowest token
  Horizontale,    ///< along a row; anchor = leftmost token
  DiagonaleBas,   ///< rising to the right; anchor = lower-left token
  DiagonaleHaut,  ///< falling to the right; anchor = upper-left token
};

/// Row field of `d` in the record (for DiagonaleHaut: anchor row index - 5).
int32_t& RangeeCombinaison(Combinaisons& rec, Direction d);
/// Column field of `d` in the record (column index of the anchor, 0 = leftmost).
int32_t& ColonneCombinaison(Combinaisons& rec, Direction d);
/// Length field of `d` in the record (0 = no run shown in that direction).
int32_t& LongueurCombinaison(Combinaisons& rec, Direction d);

/// The winning-line display the scan calls for each run it finds.
class AffichageLignes {
 public:
  virtual ~AffichageLignes() = default;

  /// Shows a run of `longueur` tokens (4 for Verticale, 4..7 Horizontale,
  /// 4..6 diagonals) at the place the record's position fields of `direction`
  /// give, and sets that direction's length field to `longueur` before it
  /// returns. This default only sets the length field; a scene overrides it
  /// to draw the outline (and calls this to keep the record right).
  virtual void AffichageCombinaison(Direction direction, int32_t longueur, Combinaisons& rec);
};

/// Scans the cells of `grille` for runs of `couleur` (kJaune or kRouge; any
/// other value finds nothing). Each run is reported once, by its longest
/// window: position fields written, then `affichage` called. Order: vertical,
/// horizontal, rising, falling; within a direction the longest windows first,
/// and the shorter ones only while the direction's length field is still 0.
/// Reads only the cells; clears nothing in `rec`; allocates nothing.
void VerificationFin(const Grille& grille, int32_t couleur, Combinaisons& rec,
                     AffichageLignes& affichage);
/// The same with the default display (records lengths, draws nothing).
void VerificationFin(const Grille& grille, int32_t couleur, Combinaisons& rec);

/// The scan for yellow and for red.
inline void VerificationFinJaune(const Grille& g, Combinaisons& rec, AffichageLignes& a) {
  VerificationFin(g, kJaune, rec, a);
}
inline void VerificationFinRouge(const Grille& g, Combinaisons& rec, AffichageLignes& a) {
  VerificationFin(g, kRouge, rec, a);
}

}  // namespace xalvor
