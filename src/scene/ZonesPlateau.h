#pragma once
// Where the board lies on a game screen: its bottom and top edges, the press top, the
// touch bands of the seven columns and the edges of their highlights.

#include "scene/Layout.h"

namespace scene {

/// Board bottom yB.
inline constexpr Coef kBasPlateau{.mh = 0.5, .ur = 1.75, .s = 1.15};
/// Board top yT.
inline constexpr Coef kHautPlateau{.mh = 0.5, .ur = 8, .s = -0.6};
/// Press top yP: like yT but with ClasseEcran1 alone (higher where class 2 or 3 is set).
inline constexpr Coef kHautAppui{.mh = 0.5, .ur = 8, .c1 = -0.6};
/// Top of the zone below the board.
inline constexpr Coef kHautZoneBas{.mh = 0.5, .ur = 1.5};
/// The screen's top edge.
inline constexpr Coef kHautEcran{.mh = 1, .ur = 10};

/// Touch-band edges in column units: band n spans kBandes[n-1] .. kBandes[n].
inline constexpr double kBandes[8] = {0, 1.25, 2.25, 3.5, 4.5, 5.75, 6.75, 8};

/// Highlight edges: rectangle n spans kBordsColonne[n-1] .. kBordsColonne[n]; the borders
/// of columns 2|3 and 5|6 move 0.1 (ClasseEcran1..4) towards the middle.
inline constexpr Coef kBordsColonne[8] = {
    {}, {.uc = 1.25}, {.uc = 2.25, .s = 0.1, .c4 = 0.1}, {.uc = 3.5},
    {.uc = 4.5}, {.uc = 5.75, .s = -0.1, .c4 = -0.1}, {.uc = 6.75}, {.uc = 8},
};

}  // namespace scene
