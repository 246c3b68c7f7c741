#pragma once

namespace app {

/// One flag of the language grid: the language it stands for, its picture, its node name, its
/// grid point and its touch zone (columns and rows).
struct Drapeau {
    int langage;
    const char* image;
    const char* propriete;
    double colonne, rangee;
    double zoneA, zoneB, zoneC, zoneD;
};

/// The eleven flags in grid order (alphabetical by flag name), which is also the order in which
/// they are built and in which a touch tests them.
inline constexpr Drapeau kDrapeaux[] = {
    {7, "br.png", "FlagBr", 5, 25, 3.5, 6.5, 23, 27},
    {4, "de.png", "FlagDe", 9, 25, 7.5, 10.5, 23, 27},
    {3, "es.png", "FlagEs", 13, 25, 11.5, 14.5, 23, 27},
    {0, "fr.png", "FlagFr", 17, 25, 15.5, 18.5, 23, 27},
    {5, "it.png", "FlagIt", 5, 21, 3.5, 6.5, 19, 23},
    {8, "mx.png", "FlagMx", 9, 21, 7.5, 10.5, 19, 23},
    {10, "nl.png", "FlagNl", 13, 21, 11.5, 14.5, 19, 23},
    {2, "pt.png", "FlagPt", 17, 21, 15.5, 18.5, 19, 23},
    {9, "se.png", "FlagSe", 5, 17, 3.5, 6.5, 15, 19},
    {6, "uk.png", "FlagUk", 9, 17, 7.5, 10.5, 15, 19},
    {1, "us.png", "FlagUs", 13, 17, 11.5, 14.5, 15, 19},
};

/// The flag of a language, or nullptr outside 0..10.
inline const Drapeau* drapeauDe(int langage) {
    for (const Drapeau& d : kDrapeaux)
        if (d.langage == langage) return &d;
    return nullptr;
}

}  // namespace app
