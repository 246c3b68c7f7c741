#pragma once

#include "platform/core/Geometry.h"

namespace app {

/// The main menu's layout units, computed from the stored screen size (long side `Longueur`,
/// short side `Largeur`). Positions are expressed on a grid of 22 columns by 36 rows, scales as
/// factors of `EchelleMenu` and font sizes as factors of `TaillePoliceMenu`.
struct MenuLayout {
    int Longueur = 0;
    int Largeur = 0;
    float MargeHautMenu = 0;
    float UniteRangeeMenu = 0;
    float UniteColonneMenu = 0;
    int TaillePoliceMenu = 0;
    /// Screen-class weights W1..W5 (index 0..4): at most one equals `UniteColonneMenu`.
    float ClasseEcranMenu[5] = {0, 0, 0, 0, 0};
    float EchelleMenu = 0;

    /// Computes every layout value from the long and the short side.
    static MenuLayout CalculRelatif(int longueur, int largeur);

    /// Weight Wn for n in 1..5.
    double W(int n) const { return ClasseEcranMenu[n - 1]; }
    /// W1 + W2 + W3, used by several placements.
    double W123() const { return W(1) + W(2) + W(3); }

    /// x of grid column c.
    double x(double c) const;
    /// y of grid row r (half the top margin lies below row 0).
    double y(double r) const;
    /// Grid point (c, r) in scene points.
    platform::Point grid(double c, double r) const { return {x(c), y(r)}; }
    /// k x `EchelleMenu`, as a node scale.
    double scale(double k) const;
    /// k x `TaillePoliceMenu`, as a font size.
    double font(double k) const;

    /// True when p lies strictly inside columns a..b and rows c..d (points on an edge are out).
    bool inZone(platform::Point p, double a, double b, double c, double d) const;
};

}  // namespace app
