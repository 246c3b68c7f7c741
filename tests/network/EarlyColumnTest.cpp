// The opponent's first move of a round that reaches this device before its own round has
// started, between two scenes in one process (PartieEnLigne.h).

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "PartieEnLigne.h"

namespace {

using onlinetest::Appareil;
using onlinetest::PartieEnLigne;

// The second mover, Bo, wins round 1 and so begins round 2; Ana's device reads his winning
// move late, so her round 2 starts late by as much. Bo moves in the first frame of his turn:
// with enough delay his column reaches Ana before her countdown, or even her clearing of the
// board, is over. It is his first move all the same, played as her countdown ends, and the
// boards go on alike.
struct Retard {
    double secondes;
    bool avantLaFinDuDecompte;  // Bo's column reaches Ana before her round 2 runs
};
void PrintTo(const Retard& r, std::ostream* o) { *o << r.secondes << " s"; }

class CoupGagnantEnRetard : public PartieEnLigne, public ::testing::WithParamInterface<Retard> {};

TEST_P(CoupGagnantEnRetard, TheWinnersFirstMoveOfTheNextRoundIsPlayedOnBothBoards) {
    const Retard r = GetParam();
    GagneManche(B, [&] { retard_[&A] = std::lround(r.secondes * 60); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(A.scene->ScoreAdversaire, 1);
    retard_[&A] = 0;
    bool retenue = false;
    chaqueFrame_ = [&] { retenue = retenue || A.scene->ColonneRetenue == 4; };
    Joue(B, 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(retenue, r.avantLaFinDuDecompte);
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    for (Appareil* d : {&A, &B}) {
        EXPECT_EQ(d->scene->grille.NombreJetons, 1) << d->nom;
        EXPECT_EQ(d->scene->HauteurColonne(4), 1) << d->nom;
    }
    Joue(A, 5);
    EXPECT_EQ(B.scene->HauteurColonne(5), 1);
    EXPECT_TRUE(B.scene->AttenteAdversaire == 1 || B.scene->AttenteAdversaire == 2);  // watching
}

INSTANTIATE_TEST_SUITE_P(Retards, CoupGagnantEnRetard,
                         ::testing::Values(Retard{0, false}, Retard{0.3, false},
                                           Retard{0.6, true}, Retard{5, true}),
                         [](const auto& cas) {
                             return "Lag" + std::to_string(std::lround(cas.param.secondes * 1000)) +
                                    "ms";
                         });

// Columns that come before the countdown ends: the first one waits only where the opponent
// begins the round, and one at most; the others are refused and start no watch.
TEST_F(PartieEnLigne, AnEarlyColumnWaitsOnlyWhereTheOpponentBeginsAndOnlyOne) {
    relie_ = false;
    Frame();  // both count down; Ana begins
    for (int code : {3, 5}) {
        Recoit(A, code);
        Recoit(B, code);
    }
    EXPECT_EQ(A.scene->ColonneRetenue, 0);
    EXPECT_EQ(A.scene->AttenteAdversaire, 0);
    EXPECT_EQ(B.scene->ColonneRetenue, 3);
    ASSERT_TRUE(JusquA([&] { return ATourDe(A) && ATourDe(B); }));
    EXPECT_EQ(A.scene->grille.NombreJetons, 0);
    EXPECT_EQ(B.scene->grille.NombreJetons, 1);
    EXPECT_EQ(B.scene->HauteurColonne(3), 1);
    EXPECT_EQ(B.scene->ColonneRetenue, 0);
}

}  // namespace

namespace {

// Bo wins round 1, so he begins round 2, and runs out of time in it. An outage holds his
// winning move back from Ana's device for 30 s, and his time-out behind it: both arrive
// together, while Ana's round 2 has not started. His time-out waits for her countdown, as his
// column would, and gives her round 2 on both boards.
TEST_F(PartieEnLigne, ATimeOutComeBeforeTheRoundRunsHereCountsWhenItDoes) {
    Appareil& premier = A.scene->Debut == 0 ? A : B;
    Appareil& second = &premier == &A ? B : A;
    for (int i = 0, coups = 0; i < 8 && B.scene->combinaisons.CombinaisonVerticale == 0; ++i) {
        Appareil& d = i % 2 == 0 ? premier : second;
        const bool gagnant = &d == &B && ++coups == 4;
        if (gagnant) retard_[&A] = 30 * 60;
        Joue(d, &d == &B ? 1 : 6 + (i / 2) % 2, !gagnant);
        ASSERT_FALSE(HasFatalFailure());
    }
    retard_[&A] = 0;  // what Bo sends next waits behind his winning move all the same
    ASSERT_TRUE(JusquA([&] { return B.scene->ScoreAdversaire == 1; }, 35)) << "Bo's time-out";
    ASSERT_TRUE(JusquA([&] { return A.scene->ScoreJoueur == 1; }, 20)) << "Ana never took round 2";
    EXPECT_EQ(A.scene->ColonneRetenue, 0);
    for (Appareil* d : {&A, &B}) {
        EXPECT_EQ(d->scene->PartieTerminee, 0) << d->nom;
        EXPECT_EQ(d->scene->ScoreJoueur, 1) << d->nom;
        EXPECT_EQ(d->scene->ScoreAdversaire, 1) << d->nom;
    }
}

}  // namespace
