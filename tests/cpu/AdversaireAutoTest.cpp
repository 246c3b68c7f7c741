// The move entry and the four pipelines.
#include <gtest/gtest.h>

#include "Positions.h"
#include "cpu/AdversaireAuto.h"

namespace xalvor::test {
namespace {

struct Resultat {
  int colonne = 0;
  std::vector<int> interdites;
  int tirages = 0;
};

Resultat Coup(const Grille& g, int difficulte, int couleurJoueur,
              std::vector<uint32_t> nombres = {0}, EtatCpu etat = {}) {
  HoteTest hote(etat);
  FixedRandom alea(nombres);
  AdversaireAuto(g, difficulte, couleurJoueur, etat, hote, alea);
  EXPECT_TRUE(hote.coupJoueAvant);
  EXPECT_EQ(etat.CoupJoue, hote.colonnes.empty() ? 0 : 1);
  return {hote.Colonne(), Interdites(etat), alea.draws()};
}

using V = std::vector<int>;

TEST(AdversaireAuto, EasyOnAnEmptyBoardPlaysTheDrawnColumn) {
  const std::pair<uint32_t, int> kTirages[] = {{0, 1}, {6, 7}, {7, 1}, {13, 7}, {4294967295u, 4}};
  for (auto [n, colonne] : kTirages) {
    const Resultat r = Coup(Plateau("//////"), kFacile, kJaune, {n});
    EXPECT_EQ(r.colonne, colonne) << n;
    EXPECT_EQ(r.tirages, 1);
  }
}

struct Cas {
  const char* nom;
  const char* plateau;
  int couleurJoueur;
  int colonne;
};

TEST(AdversaireAuto, OwnWinBeforeBlockAtEveryStrength) {
  const Cas kCas[] = {
      {"own stacked three before the player's row", "222//1/1/1//", kJaune, 1},
      {"the same, player red", "111//2/2/2//", kRouge, 1},
      {"own diagonal before the player's column", "/12/112/2112///111", kJaune, 1},
      {"block when there is no own win", "//////111", kJaune, 7},
      {"own row in column 7 before own diagonal in column 1", "/21/221/1221/1/1/", kRouge, 7},
      {"two threats of the player: the first one is blocked", "/1/1/1//111/", kJaune, 6},
  };
  for (const Cas& c : kCas)
    for (int difficulte = kFacile; difficulte <= kExtreme; ++difficulte) {
      const Resultat r = Coup(Plateau(c.plateau), difficulte, c.couleurJoueur, {5});
      EXPECT_EQ(r.colonne, c.colonne) << c.nom << " at strength " << difficulte;
      EXPECT_EQ(r.tirages, 0) << c.nom;
    }
}

TEST(AdversaireAuto, PatternStepsTestThePlayerThenTheCpu) {
  // A yellow pair on row 1 (column 3 completes it) and a draw that gives column 6.
  const Grille g = Plateau("1/1/////");
  EXPECT_EQ(Coup(g, kFacile, kJaune, {5}).colonne, 3);  // the player's pair
  EXPECT_EQ(Coup(g, kFacile, kRouge, {5}).colonne, 6);  // easy never tests its own colour
  EXPECT_EQ(Coup(g, kNormal, kRouge, {5}).colonne, 3);  // normal does, at the second pattern step
  EXPECT_EQ(Coup(Inverse(g), kNormal, kJaune, {5}).colonne, 3);
  // A yellow pair (column 3) and a red pair (column 5): the player's pair first.
  EXPECT_EQ(Coup(Plateau("1/1////2/2"), kNormal, kJaune, {5}).colonne, 3);
  EXPECT_EQ(Coup(Plateau("1/1////2/2"), kNormal, kRouge, {5}).colonne, 5);
}

TEST(AdversaireAuto, RandomDrawOnAFullColumnFallsBackToTheLeftmostWithRoom) {
  EXPECT_EQ(Coup(Plateau("121212//////"), kFacile, kJaune, {0}).colonne, 2);
  EXPECT_EQ(Coup(Plateau("121212/212121/////"), kFacile, kJaune, {7}).colonne, 3);
  const Resultat r = Coup(Plateau("121212/212121/////"), kFacile, kJaune, {2});
  EXPECT_EQ(r.colonne, 3);
  EXPECT_EQ(r.tirages, 1);
}

struct CasInterdit {
  const char* plateau;
  int difficulte;
  uint32_t tirage;
  V interdites;
  int colonne;
  int tirages;
};

TEST(AdversaireAuto, ForbiddenColumnsAtNormalHardAndExpert) {
  // Player yellow; no detection or pattern test holds on these boards.
  const CasInterdit kCas[] = {
      // Hard and expert: the leftmost column neither forbidden nor full, no draw.
      {"12121/112//2/212/1/21", kDifficile, 5, {3}, 1, 0},
      {"11/221/21/12//1/212", kDifficile, 5, {1}, 2, 0},
      {"/212/21/112///", kDifficile, 0, {1, 5}, 2, 0},
      {"2//21/112/121/2/", kExtreme, 5, {3}, 1, 0},
      {"122211/22/121/11221/21/1/12", kExtreme, 0, {2, 5}, 3, 0},
      // Every column with room forbidden: the draw, or the fallback, plays a forbidden one.
      {"221211/2/121112/112212/212121/2/122121", kDifficile, 5, {2, 6}, 6, 1},
      {"221211/2/121112/112212/212121/2/122121", kDifficile, 0, {2, 6}, 2, 1},
      {"221212/122121//2/121112/121211/211212", kExtreme, 3, {3, 4}, 4, 1},
      {"221212/122121//2/121112/121211/211212", kExtreme, 0, {3, 4}, 3, 1},
      // Normal: nothing after the pattern steps honours the flags.
      {"211/112/221//22122/12/11", kNormal, 3, {4}, 4, 1},
      // Easy never forbids.
      {"12121/112//2/212/1/21", kFacile, 5, {}, 6, 1},
  };
  for (const CasInterdit& c : kCas) {
    const Resultat r = Coup(Plateau(c.plateau), c.difficulte, kJaune, {c.tirage});
    EXPECT_EQ(r.interdites, c.interdites) << c.plateau;
    EXPECT_EQ(r.colonne, c.colonne) << c.plateau;
    EXPECT_EQ(r.tirages, c.tirages) << c.plateau;
  }
}

TEST(AdversaireAuto, EntryClearsTheStateOfTheLastMove) {
  EtatCpu avant;
  avant.CoupJoue = 1;
  avant.Interdictions.fill(1);
  const Resultat r = Coup(Plateau("//////"), kDifficile, kJaune, {3}, avant);
  EXPECT_EQ(r.colonne, 4);
  EXPECT_TRUE(r.interdites.empty());
}

TEST(AdversaireAuto, StrengthOutsideOneToFourPlaysNothing) {
  for (int difficulte : {0, 5, -1}) {
    EtatCpu avant;
    avant.CoupJoue = 1;
    avant.InterdictionColonne(3) = 1;
    const Resultat r = Coup(Plateau("//////111"), difficulte, kJaune, {0}, avant);
    EXPECT_EQ(r.colonne, 0);
    EXPECT_TRUE(r.interdites.empty());
    EXPECT_EQ(r.tirages, 0);
  }
}

}  // namespace
}  // namespace xalvor::test
