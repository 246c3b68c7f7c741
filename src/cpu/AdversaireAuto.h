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
/// otherwise; the token dropped takes whatever colour the host puts in it
/// (the scene's CouleurJeu). At most one column is played, through
/// `hote.TombeColonne(c)`, and only one with room; `alea` is drawn at most once.
/// Allocates nothing. The board must hold no full-board position: then a column
/// is always played at strengths 1 to 4.
void AdversaireAuto(const Grille& grille, int32_t difficulte, int32_t couleurJoueur, EtatCpu& etat,
                    CpuHost& hote, RandomSource& alea);

}  // namespace xalvor
