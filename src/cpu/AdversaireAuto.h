#pragma once
// The CPU's move entry of the one-player scene.

#include <cstddef>
#include <cstdint>

#include "board/Grille.h"
#include "cpu/CpuHost.h"
#include "cpu/EtatCpu.h"

namespace xalvor {

/// Strengths of the CPU, as stored in the settings.
constexpr int32_t kFacile = 1, kNormal = 2, kDifficile = 3, kExtreme = 4;

/// The CPU's move: clears `etat` (CoupJoue and the seven forbidden flags), then
/// runs the pipeline of strength `difficulte` (1 easy .. 4 expert; any other
/// value plays nothing). The CPU plays red when `couleurJoueur` is 1, yellow
/// otherwise; the token dropped takes whatever colour the host gives it (the
/// scene's CouleurJeu, which holds the CPU's colour during its move). At most
/// one column is played, through `hote.TombeColonne(c)`, always one with room,
/// and at strengths 1 to 4 exactly one whenever some column has room. `alea` is
/// drawn at most once. Reads the board only; allocates nothing.
void AdversaireAuto(const Grille& grille, int32_t difficulte, int32_t couleurJoueur, EtatCpu& etat,
                    CpuHost& hote, RandomSource& alea);

}  // namespace xalvor
