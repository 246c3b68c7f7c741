// Two online scenes in one process, each with its own data folder and view, joined by a
// relay that carries every move code one sends to the other's record and reception, as the
// hosts and the game network do between two devices.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "flow/Online.h"
#include "platform/core/Events.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "scene/Scenes.h"
#include "scene/ZonesPlateau.h"
#include "store/Store.h"

namespace {

namespace fs = std::filesystem;

struct Appareil {
    std::string nom;
    fs::path dossier;
    std::unique_ptr<platform::View> view;
    std::shared_ptr<scene::GameScene> scene;
    std::vector<std::string> journal;
    std::vector<int> envoyes;  // move codes this device sent

    int Compte(const std::string& e) const {
        return int(std::count(journal.begin(), journal.end(), e));
    }
    store::Multi Record() const { return store::Store(dossier, {"en-US"}).Multijoueur(); }
};

class PartieEnLigne : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare(A, "Ana", "Bo", 0);
        Prepare(B, "Bo", "Ana", 1);
        relais_ = platform::NotificationCenter::defaultCenter().addObserver("SendNumberMulti", [this] {
            if (!courant_) return;
            const int code = courant_->Record().Colonne;
            courant_->envoyes.push_back(code);
            Appareil* vers = courant_ == &A ? &B : &A;
            if (relie_) envois_[vers].push_back({code, frame_ + retard_[vers]});
        });
    }
    void TearDown() override {
        for (Appareil* d : {&A, &B}) {
            d->view.reset();
            d->scene.reset();
            fs::remove_all(d->dossier);
        }
        platform::setDataFolder("");
    }

    void Prepare(Appareil& d, const std::string& moi, const std::string& autre, int debut) {
        d.nom = moi;
        d.dossier = fs::temp_directory_path() /
                    ("xalvor-online-" + std::to_string(::getpid()) + "-" + moi);
        fs::remove_all(d.dossier);
        fs::create_directories(d.dossier);
        store::Store base(d.dossier, {"en-US"});
        base.DATABASE({480, 320});
        base.MAJMultijoueurDebut(debut);
        base.MAJMultijoueurOnline1(1, 0, 0, moi);
        base.MAJMultijoueurOnline2(1, 0, 0, autre);
        Comme(d, [&] {
            d.view = std::make_unique<platform::View>(platform::Size{320, 480});
            d.scene = scene::GameScene::cree<scene::JeuOnline>({320, 480});
            d.view->presentScene(d.scene);
        });
    }

    // Runs `fn` as device d: its data folder, its events.
    void Comme(Appareil& d, const std::function<void()>& fn) {
        platform::setDataFolder(d.dossier.string());
        platform::EventLog::instance().takeAll();
        courant_ = &d;
        fn();
        courant_ = nullptr;
        auto e = platform::EventLog::instance().takeAll();
        d.journal.insert(d.journal.end(), e.begin(), e.end());
    }

    // A move code reaches device d, as the host hands it over.
    void Recoit(Appareil& d, int code) {
        Comme(d, [&] {
            store::Store(d.dossier, {"en-US"}).MAJMultijoueurColonne(code);
            d.scene->ReceptionColonne();
        });
    }

    // One frame on both devices, then what they sent arrives (after retard_ frames, in order).
    void Frame() {
        for (Appareil* d : {&A, &B}) Comme(*d, [&] { d->view->frame(1.0 / 60); });
        ++frame_;
        for (Appareil* d : {&A, &B}) {
            std::vector<int> arrives;
            for (auto& file = envois_[d]; !file.empty() && file.front().second <= frame_;
                 file.pop_front())
                arrives.push_back(file.front().first);
            for (int code : arrives) Recoit(*d, code);
        }
        if (chaqueFrame_) chaqueFrame_();
    }
    bool JusquA(const std::function<bool()>& fait, double max = 12) {
        for (int i = 0; i < int(max * 60); ++i) {
            if (fait()) return true;
            Frame();
        }
        return fait();
    }

    static bool ATourDe(const Appareil& d) {
        return d.scene->JoueurActif == 1 && d.scene->EtapeJeu == 10;
    }
    // Device d, whose clock runs, plays column n; returns once both devices judged it.
    void Joue(Appareil& d, int n, bool lesDeux = true) {
        ASSERT_TRUE(JusquA([&] { return ATourDe(d); })) << d.nom << " never got the turn";
        auto& s = *d.scene;
        const double u = s.unites.UniteColonne;
        const platform::Point p{(scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * u,
                                (s.L(scene::kBasPlateau) + s.L(scene::kHautPlateau)) / 2};
        const int avantA = A.Compte("timer:FinChute"), avantB = B.Compte("timer:FinChute");
        Comme(d, [&] {
            d.view->touchDown(p);
            d.view->flushInput();
            d.view->touchUp(p);
            d.view->flushInput();
        });
        ASSERT_TRUE(JusquA([&] {
            return (A.Compte("timer:FinChute") > avantA || (!lesDeux && &d != &A)) &&
                   (B.Compte("timer:FinChute") > avantB || (!lesDeux && &d != &B));
        })) << d.nom << " column " << n;
    }
    // Device g wins a round with four in column 1 against tokens in columns 6 and 7. Before
    // the winning move, `avant` runs.
    void GagneManche(Appareil& g, const std::function<void()>& avant = [] {}) {
        Appareil& premier = A.scene->Debut == 0 ? A : B;
        Appareil& second = &premier == &A ? B : A;
        int coups = 0;
        for (int i = 0; i < 8 && g.scene->combinaisons.CombinaisonVerticale == 0; ++i) {
            Appareil& d = i % 2 == 0 ? premier : second;
            if (&d == &g && ++coups == 4) avant();
            Joue(d, &d == &g ? 1 : 6 + (i / 2) % 2);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    void AnaGagneManche() { GagneManche(A); }
    static std::string TexteDe(const scene::LabelPtr& l) { return l ? l->text() : "<none>"; }

    Appareil A, B;
    bool relie_ = true;

private:
    Appareil* courant_ = nullptr;
    std::map<Appareil*, std::deque<std::pair<int, long>>> envois_;  // code, frame of arrival
    long frame_ = 0;

protected:
    std::map<Appareil*, long> retard_;  // frames a code takes to reach that device
    std::function<void()> chaqueFrame_;  // runs after every frame
    platform::ObserverToken relais_;
};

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

TEST_F(PartieEnLigne, ADepartureAfterAResultGivesNoPoints) {
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0; }));
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 1; }, 3));
    const int32_t score = A.Record().Score1;
    Recoit(A, 14);
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Bo " + A.scene->TexteColonne(71));
    EXPECT_EQ(A.Record().Score1, score);
    EXPECT_FALSE(A.scene->BoutonRejouer && A.scene->BoutonRejouer->inScene());
}

TEST_F(PartieEnLigne, FortyFiveSecondsOfSilenceEndAsADisconnection) {
    relie_ = false;  // Bo's device falls silent
    ASSERT_TRUE(JusquA([&] { return ATourDe(A); }));
    Joue(A, 3, false);
    EXPECT_EQ(A.scene->EtapeJeu, 11);
    ASSERT_TRUE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 46));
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

TEST_F(PartieEnLigne, ARematchRequestWithoutAnswerEndsAsADepartureAfter25Seconds) {
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->grille.NombreJetons == 0; }));
    AnaGagneManche();
    ASSERT_TRUE(JusquA([&] { return A.scene->EtatManche == 1; }, 3));
    relie_ = false;  // Bo's device does not answer
    Comme(A, [&] { A.scene->DemandeRejouer(); });
    EXPECT_EQ(A.scene->EtatManche, 98);
    for (int i = 0; i < 24 * 60; ++i) Frame();
    EXPECT_EQ(A.scene->PartieTerminee, 0);
    ASSERT_TRUE(JusquA([&] { return A.scene->PartieTerminee == 1; }, 2));
    EXPECT_EQ(TexteDe(A.scene->LabelDepart), "Bo " + A.scene->TexteColonne(71));
    EXPECT_FALSE(A.scene->BoutonRejouer && A.scene->BoutonRejouer->inScene());
}

}  // namespace
