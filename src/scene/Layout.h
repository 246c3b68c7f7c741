#pragma once
// The layout block of a game scene: the units that every position, size, scale and
// font size on a game screen is a linear formula of, computed from the stored screen size.

#include <array>
#include <cstddef>
#include <cstdint>

namespace scene {

/// Constant coefficients of one linear layout formula. `s` weighs the sum
/// ClasseEcran1 + ClasseEcran2 + ClasseEcran3; `c1`..`c4` weigh each class alone.
struct Coef {
    double k = 0;   ///< constant term
    double mh = 0;  ///< x MargeHaut
    double uc = 0;  ///< x UniteColonne
    double ur = 0;  ///< x UniteRangee
    double t = 0;   ///< x TaillePolice
    double e = 0;   ///< x Echelle
    double s = 0;   ///< x (ClasseEcran1 + ClasseEcran2 + ClasseEcran3)
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};

/// The layout block (single precision, as the game keeps it).
struct Unites {
    int32_t Longueur = 0;  ///< stored long side (screen height), points
    int32_t Largeur = 0;   ///< stored short side (screen width), points
    float LongueurF = 0;
    float LargeurF = 0;
    float MargeHaut = 0;
    float UniteRangee = 0;
    float UniteColonne = 0;
    int32_t TaillePolice = 0;
    std::array<float, 4> ClasseEcran{};  ///< ClasseEcran1..4 at index 0..3
    float Echelle = 0;
    float Gravite = 0;  ///< vertical gravity of the scene's physics world

    /// Computes the block from the long and the short side.
    static Unites Calcul(int32_t longueur, int32_t largeur);

    /// ClasseEcran n for n in 1..4.
    float Classe(int n) const { return ClasseEcran[static_cast<std::size_t>(n - 1)]; }
    /// ClasseEcran1 + ClasseEcran2 + ClasseEcran3, in double precision.
    double Sigma() const { return double(ClasseEcran[0]) + ClasseEcran[1] + ClasseEcran[2]; }
    /// Evaluates a formula in double precision and rounds it to single precision.
    float operator()(const Coef& c) const;
};

}  // namespace scene
