/*
 * Computes a screen's layout units from its long and short side, and evaluates linear layout
 * formulas against those units.
 */
#include "scene/Layout.h"

#include <algorithm>

namespace scene {

Unites Unites::Calcul(int32_t longueur, int32_t largeur) {
    Unites u;
    u.Longueur = longueur;
    u.Largeur = largeur;
    // Only a long side over 1000 points gets the 66-point margin.
    u.MargeHaut = longueur > 1000 ? 66.0f : 32.0f;
    u.LongueurF = static_cast<float>(longueur);
    // Ten row units share the height left under the top margin, and the width splits into eight
    // column units.
    u.UniteRangee = (u.LongueurF - u.MargeHaut) / 10.0f;
    u.LargeurF = static_cast<float>(largeur);
    u.UniteColonne = u.LargeurF / 8.0f;

    // Screen class: each later test overrides the earlier one.
    if (largeur > 300) {
        // Leaves exactly one class equal to UniteColonne. Width 420 and length 800 pass the 490,
        // 350 and 400 tests, so the block ends with ClasseEcran3 = 52.5 and font 20.
        auto seule = [&](int n) {
            u.ClasseEcran.fill(0.0f);
            u.ClasseEcran[static_cast<std::size_t>(n - 1)] = u.UniteColonne;
        };
        // Width 301..350 with length up to 490 sets font 14 but no class. Width up to 300 leaves
        // font 0 and all four classes at 0.
        if (longueur <= 490) {
            u.TaillePolice = 14;
        } else {
            u.TaillePolice = 16;
            seule(1);
        }
        if (largeur > 350) {
            u.TaillePolice = 17;
            seule(2);
        }
        if (largeur > 400) {
            u.TaillePolice = 20;
            seule(3);
        }
        if (largeur > 500) {
            u.TaillePolice = 35;
            seule(4);
        }
    }

    const float parHauteur = static_cast<float>((u.LongueurF / 400.0f) * 0.775);
    const float parLargeur = static_cast<float>((u.LargeurF / 600.0f) * 0.775);
    // Length 800 and width 400 give 1.55 against about 0.517, so Echelle is 1.55.
    u.Echelle = std::max(parHauteur, parLargeur);

    // With class 3 at 52.5, gravity is -15 + 0.12 × 52.5 = -8.7.
    u.Gravite = static_cast<float>(-15.0 + 0.12 * u.ClasseEcran[0] + 0.12 * u.ClasseEcran[1] +
                                   0.12 * u.ClasseEcran[2] + 0.035 * u.ClasseEcran[3]);
    return u;
}

float Unites::operator()(const Coef& c) const {
    // The terms are summed in double and rounded to float once.
    const double v = c.k + c.mh * MargeHaut + c.uc * UniteColonne + c.ur * UniteRangee +
                     c.t * TaillePolice + c.e * Echelle + c.s * Sigma() + c.c1 * ClasseEcran[0] +
                     c.c2 * ClasseEcran[1] + c.c3 * ClasseEcran[2] + c.c4 * ClasseEcran[3];
    return static_cast<float>(v);
}

}  // namespace scene
