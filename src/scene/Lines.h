#pragma once
// Winning-line outlines: the capsule of each of the eleven kinds (direction and run length),
// computed from one table of layout coefficients, and the steps that move an outline from
// its build place (a run starting in column 1, one screen length to the left) onto its run.

#include <cstdint>

#include "board/VerificationFin.h"
#include "platform/core/ShapeNode.h"
#include "scene/Layout.h"

namespace scene {

/// Number of outline kinds: vertical 4, horizontal 4..7, rising 4..6, falling 4..6.
inline constexpr int kNombreContours = 11;

/// Index 0..10 of the outline kind of a run (order: vertical, horizontal 4..7, rising 4..6,
/// falling 4..6); -1 when the game has no outline for that direction and length.
int IndexContour(xalvor::Direction direction, int32_t longueur);
/// Direction of outline kind k (0..10).
xalvor::Direction DirectionContour(int k);
/// Run length of outline kind k (0..10).
int32_t LongueurContour(int k);
/// The game's name of the property that holds kind k ("ShapeVertical", "ShapeHorizontal4", ...).
const char* NomContour(int k);

/// A capsule as built: cap centres, radius, stroke width (scene points, single precision)
/// and the arc angles A and B (radians).
struct Capsule {
    float x1 = 0, y1 = 0;  ///< centre of cap 1 (the run's first token)
    float x2 = 0, y2 = 0;  ///< centre of cap 2 (the run's last token)
    float rayon = 0;
    float largeurTrait = 0;
    float angleA = 0, angleB = 0;
};

/// The capsule of kind k (0..10) at its build place, for the given layout.
Capsule CalculCapsule(const Unites& u, int k);
/// The capsule's path: arc about cap 1 from A to B, arc about cap 2 from B to A (joined by
/// the first straight side), and a null arc about cap 1 that adds the second side. Every
/// arc turns clockwise; the path ends at its first point.
platform::Path CheminCapsule(const Capsule& c);

/// Height of one row step for outlines of `direction` (double precision).
double PasRangee(const Unites& u, xalvor::Direction direction);
/// Width of one column step for outlines of `direction` (double precision).
double PasColonne(const Unites& u, xalvor::Direction direction);

}  // namespace scene
