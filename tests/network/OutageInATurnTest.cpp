// Outages placed in a turn, and a match decided while its winner leaves, between real
// processes at a tenth of the real times (LinkSilence.h). The games' clocks run at ten times
// the wall clock's pace while a link is cut, so that the seconds of a turn meet the outage as
// they would in life: a 28 s outage 18 s into a turn is 18 s of game time, then 2.8 s of real
// time with 28 s of game time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LinkSilence.h"
#include "scene/ZonesPlateau.h"

namespace {

using linksilence::LinkSilence;
using twogames::Game;
using Json = nlohmann::json;

struct Placement {
    const char* name;
    double into;     // seconds of the turn gone when the link is cut
    double outage;   // seconds of game time the link stays cut; 0: for good
    bool moverCut;   // the link of the game whose turn it is
    bool waitingCut; // the link of the game waiting for that move
};

void PrintTo(const Placement& p, std::ostream* o) { *o << p.name; }

class OutageInATurn : public LinkSilence, public ::testing::WithParamInterface<Placement> {};

// Nobody moves: the side to move runs out of time during or after the outage, in the first
// round and in the next. An outage shorter than 30 s, late in the turn, lets the match go on
// with the same rounds and points on both sides, nobody taken as gone. A link cut for good gives the departure point to the other
// side only, once, and the service has the same.
TEST_P(OutageInATurn, LetsTheMatchGoOnOrCreditsTheOtherSideOnce) {
    if (HasFatalFailure()) return;
    const Placement& p = GetParam();
    Round r(port_);
    StartARound(r);
    if (HasFatalFailure()) return;
    Game *mover = r.mover, *waiting = r.waiting;
    for (Game* g : {mover, waiting}) g->send("wait " + std::to_string(p.into));
    std::vector<relaytest::Relay*> cut;
    if (p.moverCut) cut.push_back(&r.relayOf(mover));
    if (p.waitingCut) cut.push_back(&r.relayOf(waiting));
    for (auto* relay : cut) relay->cut(true);

    if (p.outage == 0) {
        int step = 0;
        RunScaled({mover, waiting}, 120, [&] {
            if (++step % 5 != 0) return false;
            const Json m = mover->dump(), w = waiting->dump();
            return m.is_null() || w.is_null() ||
                   (m["fields"]["PartieTerminee"] == 1 && w["fields"]["PartieTerminee"] == 1);
        });
        const Json m = mover->dump(), w = waiting->dump();
        ASSERT_FALSE(m.is_null() || w.is_null());
        EXPECT_EQ(m["fields"]["PartieTerminee"], 1);
        EXPECT_EQ(w["fields"]["PartieTerminee"], 1);
        EXPECT_EQ(m["fields"]["PointsJoueur"], 0);  // the game cut off gains nothing
        EXPECT_EQ(w["fields"]["PointsJoueur"], 1);  // its opponent's departure, once
        waiting->send("frames 120");                // the award and its report
        ASSERT_FALSE(waiting->dump().is_null());
        const auto scores = ServiceScores();
        EXPECT_EQ(scores, (std::map<std::string, long long>{{waiting->name, 1}}));
        return;
    }

    RunScaled({mover, waiting}, p.outage);
    for (auto* relay : cut) relay->cut(false);
    // What the outage held back arrives, and the next round runs out of time too: it began
    // late on one side by the outage's length, and the other side's watch must not take that
    // for a departure.
    RunScaled({mover, waiting}, 80 - p.into - p.outage);
    // The clocks stand: what is still on its way arrives.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (Game* g : {mover, waiting}) g->send("frames 1");
    }
    const Json m = mover->dump(), w = waiting->dump();
    ASSERT_FALSE(m.is_null() || w.is_null());
    for (const Json* d : {&m, &w}) {
        SCOPED_TRACE(d == &m ? "the mover" : "the waiting game");
        EXPECT_EQ((*d)["fields"]["PartieTerminee"], 0);
        EXPECT_EQ((*d)["fields"]["LiaisonMuette"], 0);
        EXPECT_EQ((*d)["alert"], nullptr);
        EXPECT_FALSE(Shows(*d, "offline ...") || Shows(*d, "gone ...")) << (*d)["nodes"];
    }
    // Each side's time-out reached the other: a round each, the same on both boards.
    EXPECT_EQ(w["fields"]["ScoreJoueur"], 1);
    EXPECT_EQ(w["fields"]["ScoreAdversaire"], 1);
    EXPECT_EQ(m["fields"]["ScoreJoueur"], w["fields"]["ScoreAdversaire"]);
    EXPECT_EQ(m["fields"]["ScoreAdversaire"], w["fields"]["ScoreJoueur"]);
    EXPECT_EQ(m["fields"]["PointsJoueur"], w["fields"]["PointsAdversaire"]);
    EXPECT_EQ(m["fields"]["PointsAdversaire"], w["fields"]["PointsJoueur"]);
    EXPECT_EQ(m["fields"]["PointsJoueur"], 1);  // one point for the round won on time
}

INSTANTIATE_TEST_SUITE_P(LinkSilence, OutageInATurn,
                         ::testing::Values(Placement{"TheMoverLateInItsTurn", 18, 28, true, false},
                                           Placement{"TheWaitingGameLateInTheTurn", 18, 27, false, true},
                                           Placement{"BothLinksAtOnce", 17, 29, true, true},
                                           Placement{"TheMoverForGood", 18, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The winner leaves the moment its deciding token has landed, while the same token still
// falls on the loser's board: the loser sees the winner's win, not a departure, and gains no
// point for it; the Replay button goes and Quit is shown.
class LeftAtOnce : public LinkSilence, public ::testing::WithParamInterface<bool> {};

TEST_P(LeftAtOnce, TheWinnerLeavingADecidedMatchKeepsItsResult) {
    if (HasFatalFailure()) return;
    const bool closes = GetParam();  // the process ends, rather than the player quitting
    relaytest::Relay relayA(port_), relayB(port_);
    auto ana = Start("Ana", relayA);
    auto bo = Start("Bo", relayB);
    StartAMatch(*ana, *bo);
    Json a, b;
    int moves = 0;
    WinARound(*ana, *bo, a, b, 0, moves);
    if (HasFatalFailure()) return;
    Settle(*ana, *bo, a, b, "until NombreJetons 0 20");
    WinARound(*ana, *bo, a, b, 1, moves, false);  // Bo has not run since Ana's last move
    if (HasFatalFailure()) return;
    ASSERT_EQ(a["fields"]["ScoreJoueur"], 2);
    if (closes) {
        ana.reset();
    } else {
        const auto u = scene::Unites::Calcul(667, 375);
        ana->send(Tap(u.UniteColonne, (0.5 * u.MargeHaut + u(scene::kBasPlateau)) / 2));
        ana->send("alert 1");  // Yes
        ana->send("frames 2");
        ASSERT_FALSE(ana->dump().is_null());
    }
    // Bo reads the deciding column and the departure together: the token falls, then the
    // game's end comes.
    bo->send("until PartieTerminee 1 20");
    bo->send("frames 120");  // an award of points would have run
    const Json d = bo->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["PartiePerdue"], 1);
    EXPECT_EQ(d["fields"]["PointsJoueur"], 0);
    EXPECT_EQ(d["fields"]["Score1"], 0);
    EXPECT_EQ(d["fields"]["DepartRetenu"], 0);
    EXPECT_EQ(Label(d, "LabelDepart"), "Ana has win ...");
    EXPECT_EQ(Label(d, "LabelJeu2"), "Quit");
    EXPECT_FALSE(Shows(d, "offline ...") || Shows(d, "gone ...") || Shows(d, "abandon")) << d["nodes"];
    const auto scores = ServiceScores();
    EXPECT_EQ(scores.count("Bo") ? scores.at("Bo") : 0, 0);
}

INSTANTIATE_TEST_SUITE_P(LinkSilence, LeftAtOnce, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByClosingTheGame" : "ByQuitting"; });

}  // namespace
