/*
 * Derives the menu grid from the two screen sides: a top margin, a row unit of one 36th of the
 * long side after the margin, a column unit of one 22nd of the short side, a font size and class
 * weights chosen by width thresholds, and a node scale. Each coordinate, scale and font size is
 * computed in double and then rounded through float, matching the single-precision values applied
 * to nodes. inZone tests touches against the same grid, with the same half-margin offset that y
 * uses.
 */
#include "app/menu/MenuLayout.h"

#include <algorithm>

namespace app {

namespace {
// Single-precision value as it is applied to a node.
double applied(double v) { return static_cast<double>(static_cast<float>(v)); }
}  // namespace

MenuLayout MenuLayout::CalculRelatif(int longueur, int largeur) {
    MenuLayout m;
    m.Longueur = longueur;
    m.Largeur = largeur;
    m.MargeHautMenu = longueur > 1000 ? 66.0f : 32.0f;
    // For 812x375: the margin is 32, the row unit is (812 − 32) / 36 ≈ 21.67, and the column unit
    // is 375 / 22 ≈ 17.05.
    m.UniteRangeeMenu = (static_cast<float>(longueur) - m.MargeHautMenu) / 36.0f;
    m.UniteColonneMenu = static_cast<float>(largeur) / 22.0f;

    // Rising thresholds: the last test that passes decides. The first one, on a short
    // screen, sets the font size only and leaves the weights as they were.
    auto onlyWeight = [&m](int n) {
        for (int i = 0; i < 5; ++i) m.ClasseEcranMenu[i] = (i == n - 1) ? m.UniteColonneMenu : 0.0f;
    };
    // For a width of 375 and a length of 812: the first test gives 16 and weight 1, the test above
    // 350 gives 20 and weight 2, and none of the later tests pass. A width of 300 or less leaves
    // the font size and weights at their defaults.
    if (largeur > 300) {
        if (longueur <= 490) {
            m.TaillePoliceMenu = 14;
        } else {
            m.TaillePoliceMenu = 16;
            onlyWeight(1);
        }
    }
    if (largeur > 350) { m.TaillePoliceMenu = 20; onlyWeight(2); }
    if (largeur > 400) { m.TaillePoliceMenu = 20; onlyWeight(3); }
    if (largeur > 500) { m.TaillePoliceMenu = 30; onlyWeight(4); }
    if (largeur > 900) { m.TaillePoliceMenu = 32; onlyWeight(5); }

    const float a = static_cast<float>(longueur) / 400.0f;
    const float b = static_cast<float>(largeur) / 600.0f;
    const float ea = static_cast<float>(static_cast<double>(a) * 0.775);
    const float eb = static_cast<float>(static_cast<double>(b) * 0.775);
    // For 812x375: 812 / 400 × 0.775 ≈ 1.573 and 375 / 600 × 0.775 ≈ 0.484, so the scale is about
    // 1.573.
    m.EchelleMenu = std::max(ea, eb);
    return m;
}

double MenuLayout::x(double c) const { return applied(c * UniteColonneMenu); }

double MenuLayout::y(double r) const {
    // Rows start half a margin down the screen: with a margin of 32, row 0 is at 16.
    return applied(r * UniteRangeeMenu + static_cast<double>(MargeHautMenu) / 2.0);
}

double MenuLayout::scale(double k) const { return applied(k * EchelleMenu); }

double MenuLayout::font(double k) const { return applied(k * TaillePoliceMenu); }

bool MenuLayout::inZone(platform::Point p, double a, double b, double c, double d) const {
    const double half = static_cast<double>(MargeHautMenu) / 2.0;
    // The bounds are strict, so a touch exactly on a zone edge falls outside it.
    return a * UniteColonneMenu < p.x && p.x < b * UniteColonneMenu &&
           c * UniteRangeeMenu + half < p.y && p.y < d * UniteRangeeMenu + half;
}

}  // namespace app
