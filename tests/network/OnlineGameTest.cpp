// Online games between two scenes in one process (PartieEnLigne.h): moves, rounds, games,
// time-outs, abandons, silence, rematches and draws on both devices.

#include <gtest/gtest.h>

#include "PartieEnLigne.h"
#include "flow/Online.h"

namespace {

using onlinetest::Appareil;
using onlinetest::PartieEnLigne;

TEST_F(PartieEnLigne, MovesAlternateAndBothBoardsHoldTheSameTokens) {
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    EXPECT_EQ(B.scene->EtapeJeu, 11);  // Bo waits for Ana's move
    EXPECT_EQ(TexteDe(B.scene->LabelJeu), "Ana");
    Joue(A, 4);
    EXPECT_EQ(A.envoyes, std::vector<int>{4});
    EXPECT_EQ(A.scene->EtapeJeu, 11);
    Joue(B, 5);
    EXPECT_EQ(B.envoyes, std::vector<int>{5});
    // Each device colours its own tokens with its own colour (both chose yellow here).
    EXPECT_EQ(A.scene->Case(4, 1), 1);
    EXPECT_EQ(A.scene->Case(5, 1), 2);
    EXPECT_EQ(B.scene->Case(4, 1), 2);
    EXPECT_EQ(B.scene->Case(5, 1), 1);
    EXPECT_EQ(A.scene->grille.NombreJetons, 2);
    EXPECT_EQ(B.scene->grille.NombreJetons, 2);
    EXPECT_TRUE(ATourDe(A) || A.scene->EtapeJeu == 9);
}

TEST_F(PartieEnLigne, ARoundWonCountsOnBothDevicesSendsCode8AndFlipsTheStart) {
    AnaGagneManche();
    EXPECT_EQ(A.scene->ScoreJoueur, 1);
    EXPECT_EQ(A.scene->PointsJoueur, 1);
    EXPECT_EQ(B.scene->ScoreAdversaire, 1);
    EXPECT_EQ(B.scene->PointsAdversaire, 1);
    EXPECT_EQ(TexteDe(A.scene->LabelScore), "1 : 0");
    EXPECT_EQ(TexteDe(B.scene->LabelScore), "0 : 1");
    EXPECT_EQ(A.envoyes.back(), 1);  // the winning column
    EXPECT_EQ(B.envoyes.back(), 8);  // the opponent's winning token landed here
    EXPECT_EQ(A.scene->Debut, 1);
    EXPECT_EQ(B.scene->Debut, 0);
    // The next round: Bo moves first.
    ASSERT_TRUE(JusquA([&] { return ATourDe(B); }));
    EXPECT_EQ(A.scene->EtapeJeu, 11);
    EXPECT_EQ(TexteDe(A.scene->LabelPoint1), "+1");
}

TEST_F(PartieEnLigne, AGameWonIsScoredReportedAndBothRequestsStartAnother) {
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0 && B.scene->grille.NombreJetons == 0; }));
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 1 && B.scene->EtatManche == 1; }, 3));
    EXPECT_EQ(A.scene->PartieGagnee, 1);
    EXPECT_EQ(B.scene->PartiePerdue, 1);
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Ana " + A.scene->TexteColonne(61));
    EXPECT_EQ(TexteDe(B.scene->LabelDepart), "Ana " + B.scene->TexteColonne(64));
    EXPECT_EQ(A.Record().Score1, 2);  // two rounds, one line each
    EXPECT_EQ(B.Record().Score2, 2);
    EXPECT_EQ(A.Compte("posted:reportScore"), 1);
    EXPECT_EQ(B.Compte("posted:reportScore"), 1);
    ASSERT_TRUE(JusquA([&] { return A.scene->PointsJoueur == 0; }, 8));  // the award ran
    EXPECT_EQ(TexteDe(A.scene->LabelRank1), "2");

    for (Appareil* d : {&A, &B}) Comme(*d, [&] { d->scene->DemandeRejouer(); });
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 0 && B.scene->EtatManche == 0; }, 4));
    EXPECT_EQ(A.scene->ScoreJoueur, 0);
    EXPECT_EQ(A.scene->AttenteAdversaire, 99);
    EXPECT_EQ(std::count(A.envoyes.begin(), A.envoyes.end(), 10), 2);  // request and start
    // Bo started the last round, so Ana starts the new game.
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
}

// The opponent's device may send anything: a column counts only in its turn, once, into a
// column with room; a time-out only in its turn.
TEST_F(PartieEnLigne, OneMovePerTurnOnlyInTheOpponentsTurnAndIntoAColumnWithRoom) {
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    auto& b = *B.scene;
    ASSERT_EQ(b.EtapeJeu, 11);
    b.HauteurColonne(2) = 6;  // as if column 2 were full
    Recoit(B, 2);
    EXPECT_EQ(b.EtapeJeu, 11);
    for (int code : {3, 3, 4, 3}) Recoit(B, code);  // a burst: the first column only
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(b.HauteurColonne(3), 1);
    EXPECT_EQ(b.HauteurColonne(4), 0);
    EXPECT_EQ(b.grille.NombreJetons, 1);
    ASSERT_TRUE(ATourDe(B));  // the column handed the turn to Bo
    Recoit(B, 5);  // in Bo's own turn
    Recoit(B, 11);
    EXPECT_TRUE(ATourDe(B));
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(b.grille.NombreJetons, 1);
    EXPECT_EQ(b.ScoreJoueur + b.ScoreAdversaire, 0);
}

TEST_F(PartieEnLigne, ATimeOutSendsCode11AndTheOtherDeviceTakesTheRound) {
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    ASSERT_TRUE(JusquA([&] { return A.scene->ScoreAdversaire == 1; }, 21));
    EXPECT_EQ(A.envoyes, std::vector<int>{11});
    ASSERT_TRUE(JusquA([&] { return B.scene->ScoreJoueur == 1; }, 1));
    EXPECT_EQ(B.scene->PointsJoueur, 1);
    EXPECT_EQ(A.scene->PointsAdversaire, 1);
    EXPECT_TRUE(B.envoyes.empty());  // the receiver sends nothing back
    Recoit(B, 4);  // a column after the round ended on time is no move
    Recoit(B, 11);
    EXPECT_EQ(B.scene->grille.NombreJetons, 0);
    EXPECT_EQ(B.scene->ScoreJoueur, 1);
    EXPECT_EQ(A.scene->Debut, 1);
    EXPECT_EQ(B.scene->Debut, 0);
}

TEST_F(PartieEnLigne, AnAbandonEndsTheGameWithABonusPointAndLaterCodesChangeNothing) {
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    Recoit(A, 14);
    auto& s = *A.scene;
    EXPECT_EQ(s.PartieTerminee, 1);
    EXPECT_EQ(s.AttenteAdversaire, 3);
    EXPECT_EQ(s.EtapeJeu, 12);
    EXPECT_EQ(s.PointsJoueur, 1);
    EXPECT_EQ(TexteDe(s.LabelDepart), "Bo " + s.TexteColonne(66));
    EXPECT_EQ(TexteDe(s.LabelJeu2), s.TexteColonne(72));
    EXPECT_EQ(A.Record().Score1, 1);
    EXPECT_EQ(A.Compte("posted:reportScore"), 1);
    Recoit(A, 15);
    EXPECT_EQ(TexteDe(s.LabelDepart), "Bo " + s.TexteColonne(66));
    EXPECT_EQ(A.Compte("posted:reportScore"), 1);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(s.EtapeJeu, 13);  // no round starts any more; the clock shows a dash
}

// The opponent's name and the text after it meet at one space, whatever space the text of a
// language begins with (the Spanish disconnection text does).
TEST_F(PartieEnLigne, TheOpponentsNameMeetsTheSpanishDisconnectionTextAtOneSpace) {
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    Comme(A, [&] {
        A.scene->Langage = 3;
        A.scene->Texte();
    });
    Recoit(A, 15);
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Bo está desconectado ...");
    // The name stands in the sentence as a run of its own.
    EXPECT_EQ(A.scene->LabelDepart->text(), "\u2068Bo\u2069 está desconectado ...");
}

TEST_F(PartieEnLigne, ADepartureAfterAResultKeepsItAndGivesNoPoints) {
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0; }));
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 1; }, 3));
    const int32_t score = A.Record().Score1;
    const std::string resultat = TexteDe(A.scene->LabelDepart);
    Recoit(A, 14);
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), resultat);  // the result stays
    EXPECT_EQ(TexteDe(A.scene->LabelJeu2), A.scene->TexteColonne(72));
    EXPECT_EQ(A.Record().Score1, score);
    EXPECT_FALSE(A.scene->BoutonRejouer && A.scene->BoutonRejouer->inScene());
}

// An opponent silent for longer than its move time and an outage its game would ride out (20 s
// and 40 s, and 5 s for the fall and late pings) is taken as gone; not a moment sooner.
TEST_F(PartieEnLigne, SixtyFiveSecondsOfSilenceEndAsADisconnection) {
    relie_ = false;  // Bo's device falls silent
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    Joue(A, 3, false);
    EXPECT_EQ(A.scene->EtapeJeu, 11);
    EXPECT_FALSE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 64));
    ASSERT_TRUE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 2));
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Bo " + A.scene->TexteColonne(67));
}

TEST_F(PartieEnLigne, OnlineAchievementsFollowTheScoreThresholds) {
    struct Cas {
        int32_t score;
        int posts;
    } cas[] = {{10, 0}, {11, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}};
    for (const auto& c : cas) {
        A.journal.clear();
        Comme(A, [&] {
            A.scene->Score1 = c.score;
            flow::online::VerificationGameCenter(*A.scene);
        });
        const int posts = A.Compte("posted:reportOnline1") + A.Compte("posted:reportOnline2") +
                          A.Compte("posted:reportOnline3");
        EXPECT_EQ(posts, c.posts) << c.score;
    }
}

TEST_F(PartieEnLigne, PointsCountOneForEachDirectionOfTheLineOrOneOnTime) {
    auto& s = *A.scene;
    s.combinaisons.CombinaisonHorizontale = 5;
    s.combinaisons.CombinaisonDiagonaleBas = 4;
    flow::online::MAJPoint1(s);
    EXPECT_EQ(s.PointsJoueur, 2);
    EXPECT_EQ(s.ScoreJoueur, 1);
    s.combinaisons = {};
    flow::online::MAJPoint2(s);
    EXPECT_EQ(s.PointsAdversaire, 1);
    EXPECT_EQ(TexteDe(s.LabelPoint2), "+1");
}

TEST_F(PartieEnLigne, AFullBoardIsADrawBothSendTheLastColumnAndTheSameSideStartsAgain) {
    // 42 moves, Ana first, without four in a row for either side.
    const int coups[42] = {1, 4, 1, 7, 2, 4, 1, 6, 5, 2, 2, 2, 2, 3, 5, 4, 6, 3, 4, 4, 2,
                           1, 1, 6, 4, 1, 3, 7, 7, 3, 3, 7, 7, 5, 7, 3, 5, 5, 6, 6, 5, 6};
    for (int i = 0; i < 42; ++i) {
        // The echo of the last column reaches Bo 5 s late, in the countdown of the replay,
        // which Ana begins: it is no move of hers.
        if (i == 41) retard_[&B] = 300;
        Joue(i % 2 == 0 ? A : B, coups[i]);
        if (HasFatalFailure()) return;
    }
    for (Appareil* d : {&A, &B}) {
        EXPECT_EQ(d->scene->grille.NombreJetons, 42) << d->nom;
        EXPECT_EQ(TexteDe(d->scene->LabelDepart), d->scene->TexteColonne(27)) << d->nom;
        EXPECT_EQ(d->scene->ScoreJoueur + d->scene->ScoreAdversaire, 0) << d->nom;
        EXPECT_EQ(d->scene->PointsJoueur + d->scene->PointsAdversaire, 0) << d->nom;
    }
    EXPECT_EQ(B.envoyes.size(), 21u);  // Bo's moves, the last one judged a draw
    ASSERT_EQ(A.envoyes.size(), 22u);  // Ana's moves and the echo of the last column
    EXPECT_EQ(A.envoyes.back(), 6);
    EXPECT_EQ(A.scene->Debut, 0);
    EXPECT_EQ(B.scene->Debut, 1);
    EXPECT_EQ(B.scene->EchoAttendu, 6);
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0 && ATourDe(A); }));
    EXPECT_EQ(B.scene->EtapeJeu, 11);
    EXPECT_EQ(B.scene->grille.NombreJetons, 0);
    EXPECT_EQ(B.scene->EchoAttendu, 0);  // the echo came and went
    retard_[&B] = 0;
    Joue(A, 4);
    for (Appareil* d : {&A, &B}) EXPECT_EQ(d->scene->grille.NombreJetons, 1) << d->nom;
    EXPECT_TRUE(ATourDe(B) || B.scene->EtapeJeu == 9);
}

TEST_F(PartieEnLigne, ARematchRequestWithoutAnswerEndsAsADepartureAfter25Seconds) {
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0; }));
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 1; }, 3));
    relie_ = false;  // Bo's device does not answer
    const std::string resultat = TexteDe(A.scene->LabelDepart);
    Comme(A, [&] { A.scene->DemandeRejouer(); });
    EXPECT_EQ(A.scene->EtatManche, 98);
    for (int i = 0; i < 24 * 60; ++i) Frame();
    EXPECT_EQ(A.scene->PartieTerminee, 0);
    ASSERT_TRUE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 2));
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), resultat);
    EXPECT_EQ(TexteDe(A.scene->LabelJeu2), A.scene->TexteColonne(72));
    EXPECT_FALSE(A.scene->BoutonRejouer && A.scene->BoutonRejouer->inScene());
}

}  // namespace
