/*
 * Chooses the CPU's column by running a fixed sequence of Coup steps set by strength. Each step
 * returns at once after any step has played. The first step that finds a column therefore decides
 * the move, and every later step is only a fallback.
 */
#include "cpu/AdversaireAuto.h"

#include "cpu/Coup.h"
#include "cpu/Tables.h"

namespace xalvor {
namespace {

using cpu::Coup;

// Steps 1-4 of every strength: own win first, then the block.
void Detections(Coup& coup, int32_t cpu, int32_t joueur) {
  coup.DetectionTroisEnLigne(cpu);
  coup.DetectionDiagonale(cpu);
  // The CPU's own lines are tried before the opponent's, so a win is taken ahead of a block.
  coup.DetectionTroisEnLigne(joueur);
  coup.DetectionDiagonale(joueur);
}

void Facile(Coup& coup, int32_t cpu, int32_t joueur) {
  Detections(coup, cpu, joueur);
  coup.Blocage(cpu::TableFacile(), joueur);
  coup.ColonneAleatoire();
  coup.ColonneDeSecours();
}

void Normal(Coup& coup, int32_t cpu, int32_t joueur) {
  Detections(coup, cpu, joueur);
  // The forbidden flags are set here, before the tables and JoueurAuto, which read them.
  coup.Interdiction(cpu);
  coup.Interdiction(joueur);
  coup.Blocage(cpu::TableNormal(), joueur);
  coup.Blocage(cpu::TableNormal(), cpu);
  coup.ColonneAleatoire();
  coup.ColonneDeSecours();
}

// Hard and expert differ only in their pair table.
void DifficileOuExtreme(Coup& coup, int32_t cpu, int32_t joueur, std::span<const cpu::Test> table) {
  Detections(coup, cpu, joueur);
  coup.Interdiction(cpu);
  coup.Interdiction(joueur);
  coup.Blocage(table, joueur);
  coup.Blocage(table, cpu);
  coup.JoueurAuto();
  coup.ColonneAleatoire();
  coup.ColonneDeSecours();
}

}  // namespace

void AdversaireAuto(const Grille& grille, int32_t difficulte, int32_t couleurJoueur, EtatCpu& etat,
                    CpuHost& hote, RandomSource& alea) {
  etat.Vide();
  // A couleurJoueur of 1 gives red to the CPU. Any other value, 2 or otherwise, gives yellow, and
  // joueur is always the other colour.
  const int32_t cpu = couleurJoueur == kJaune ? kRouge : kJaune;
  const int32_t joueur = cpu == kRouge ? kJaune : kRouge;
  Coup coup(grille, etat, hote, alea);
  switch (difficulte) {
    case kFacile:
      Facile(coup, cpu, joueur);
      break;
    case kNormal:
      Normal(coup, cpu, joueur);
      break;
    case kDifficile:
      DifficileOuExtreme(coup, cpu, joueur, cpu::TableDifficile());
      break;
    case kExtreme:
      DifficileOuExtreme(coup, cpu, joueur, cpu::TableExtreme());
      break;
    // For an unknown strength nothing is played, and etat stays cleared.
    default:
      break;
  }
}

}  // namespace xalvor
