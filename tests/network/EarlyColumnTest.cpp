// Messages of the opponent that reach this device early or out of their place, between two
// scenes in one process (PartieEnLigne.h): the first move of a round before its own round has
// started, a rematch request or a departure before the result, 8 and 10 in a round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "PartieEnLigne.h"
#include "store/MoveCodes.h"

namespace {

using onlinetest::Appareil;
using onlinetest::PartieEnLigne;

class GagneIci : public PartieEnLigne {
protected:
    // Device g wins a round with four in column 1 against tokens in columns 6 and 7 (`avant`
    // runs before its winning move); returns as soon as g's own device has judged that move.
    void GagneMancheIci(Appareil& g, const std::function<void()>& avant = [] {}) {
        Appareil& premier = A.scene->Debut == 0 ? A : B;
        Appareil& second = &premier == &A ? B : A;
        for (int i = 0, coups = 0; i < 8 && g.scene->combinaisons.CombinaisonVerticale == 0; ++i) {
            Appareil& d = i % 2 == 0 ? premier : second;
            const bool gagnant = &d == &g && ++coups == 4;
            if (gagnant) avant();
            Joue(d, &d == &g ? 1 : 6 + (i / 2) % 2, !gagnant);
            if (HasFatalFailure()) return;
        }
    }
};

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
TEST_F(GagneIci, ATimeOutComeBeforeTheRoundRunsHereCountsWhenItDoes) {
    GagneMancheIci(B, [&] { retard_[&A] = 30 * 60; });
    ASSERT_FALSE(HasFatalFailure());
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

namespace {

// Ana wins the match, two rounds to none; returns once both devices judged the deciding move,
// before either shows the result (2 s later).
class MatchDecide : public PartieEnLigne {
protected:
    void AnaGagneLaPartie() {
        AnaGagneManche();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0 && B.scene->grille.NombreJetons == 0; }));
        AnaGagneManche();
        ASSERT_FALSE(HasFatalFailure());
        for (Appareil* d : {&A, &B}) ASSERT_NE(d->scene->EtatManche, 1) << d->nom << " shows the result already";
    }
    bool ResultatsAffiches(double max = 3) {
        return JusquA([&] { return A.scene->EtatManche == 1 && B.scene->EtatManche == 1; }, max);
    }
};

// The winner's rematch request (with a stray 8) reaches the loser's device with the deciding
// move, before its result: the request waits for the result and is shown with it; no watch runs
// meanwhile, so the finished match never becomes a disconnection with a point for the loser.
TEST_F(MatchDecide, ARematchRequestBeforeTheResultIsKeptAndTheMatchKeepsItsResult) {
    AnaGagneLaPartie();
    if (HasFatalFailure()) return;
    Recoit(B, 10);
    Recoit(B, 8);
    ASSERT_TRUE(ResultatsAffiches());
    auto& s = *B.scene;
    EXPECT_EQ(s.PartiePerdue, 1);
    EXPECT_EQ(s.RejouerAdversaire, 1);
    EXPECT_EQ(TexteDe(s.LabelRejouer), s.TexteColonne(16));  // the request, on the button
    EXPECT_FALSE(JusquA([&] { return s.PartieTerminee == 1; }, 70));
    EXPECT_EQ(B.Record().Score1, 0);
    EXPECT_EQ(s.PointsJoueur, 0);
    EXPECT_EQ(B.Compte("posted:reportScore"), 1);
    Comme(B, [&] { s.DemandeRejouer(); });  // Bo accepts: the new match starts on his side
    ASSERT_TRUE(JusquA([&] { return s.EtatManche == 3; }, 2));
    EXPECT_EQ(std::count(B.envoyes.begin(), B.envoyes.end(), 10), 2);
}

// A departure in the seconds between the deciding move and the result: the opponent's abandon,
// its disconnection, or this game's own link lost. Each device shows the result the board gave,
// keeps the points of the match as won, no more, and reports them once.
class DepartAvantResultat : public MatchDecide, public ::testing::WithParamInterface<int> {};

TEST_P(DepartAvantResultat, TheResultDecidedOnTheBoardStandsWithItsPointsOnly) {
    AnaGagneLaPartie();
    if (HasFatalFailure()) return;
    for (Appareil* d : {&A, &B}) Recoit(*d, GetParam());
    EXPECT_TRUE(ResultatsAffiches());
    for (int i = 0; i < 120; ++i) Frame();  // the award
    EXPECT_EQ(A.scene->PartieGagnee, 1);
    EXPECT_EQ(B.scene->PartiePerdue, 1);
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Ana " + A.scene->TexteColonne(61));
    EXPECT_EQ(TexteDe(B.scene->LabelDepart), "Ana " + B.scene->TexteColonne(64));
    EXPECT_EQ(A.Record().Score1, 2);  // two rounds, one line each
    EXPECT_EQ(B.Record().Score1, 0);
    for (Appareil* d : {&A, &B}) {
        EXPECT_EQ(d->scene->PartieTerminee, 1) << d->nom;
        EXPECT_EQ(d->Compte("posted:reportScore"), 1) << d->nom;
        EXPECT_FALSE(d->scene->BoutonRejouer && d->scene->BoutonRejouer->inScene()) << d->nom;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, DepartAvantResultat,
                         ::testing::Values(14, store::kColonneDeconnexion, store::kColonneQuittee),
                         [](const auto& cas) { return "Code" + std::to_string(cas.param); });

// Ana wins round 1 on her own line. Bo's device sends its 8 and, running ahead, its first
// column of round 2 (which he begins) at once: the 8 changes nothing, and the column waits for
// Ana's countdown as any early first column does.
TEST_F(GagneIci, AnEightThenTheFirstColumnOfTheNextRoundAfterALineWonHere) {
    GagneMancheIci(A);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(A.scene->EtatManche, 0);  // the round has just ended
    ASSERT_EQ(A.scene->Debut, 1);
    std::fprintf(stderr, "DBG att %d etape %d etat %d tour %d\n", A.scene->AttenteAdversaire, A.scene->EtapeJeu, A.scene->EtatManche, A.scene->TourAdversaire);
    Recoit(A, 8);
    std::fprintf(stderr, "DBG att %d etape %d etat %d tour %d\n", A.scene->AttenteAdversaire, A.scene->EtapeJeu, A.scene->EtatManche, A.scene->TourAdversaire);
    Recoit(A, 4);
    EXPECT_EQ(A.scene->ColonneRetenue, 4);
    ASSERT_TRUE(JusquA([&] { return A.scene->HauteurColonne(4) == 1; }));
    EXPECT_EQ(A.scene->grille.NombreJetons, 1);
}

// In a round, 8 and 10 are no move: an opponent that sends nothing else is silent, and the
// watch ends the match 65 s after its turn began however many of them come.
TEST_F(PartieEnLigne, EightsAndTensInARoundDoNotKeepASilentOpponentAlive) {
    relie_ = false;
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    Joue(A, 3, false);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 20));
        Recoit(A, 8);
        Recoit(A, 10);
    }
    ASSERT_TRUE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 7));
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Bo " + A.scene->TexteColonne(67));
}

}  // namespace
