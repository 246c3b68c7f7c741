// A game whose own link to the service goes silent (a pulled cable: nothing passes, both
// sockets stay open), between real processes, at a tenth of the real times (LinkSilence.h).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "LinkSilence.h"
#include "app/words/NetworkWords.h"
#include "app/words/SignInWords.h"

namespace {

using linksilence::LinkSilence;
using twogames::Game;
using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The link of the game waiting for its opponent's move goes silent for good, a moment after a
// ping (its answer still reaches the service). Its opponent watch comes due (65 s of scripted
// time) while the link is in doubt and waits; the link is then taken as lost: the match ends
// there without points, with the alert at once, nothing held, the opponent not called gone.
// Only later does the service close that connection and the opponent win by departure. Once
// the link is back the game signs in again by itself.
TEST_F(LinkSilence, AGameCutOffEndsItsMatchAsLostBeforeAnyoneIsCreditedAndSignsInAgain) {
    if (HasFatalFailure()) return;
    Round r(port_);
    StartARound(r);
    if (HasFatalFailure()) return;
    Game *waiting = r.waiting, *mover = r.mover;
    relaytest::Relay& cut = *r.cut;
    const Json before = waiting->dump();
    ASSERT_FALSE(before.is_null());

    cut.cutAfter("\"ev\":\"ping\"", 100ms);
    waiting->send("await LiaisonMuette 1 10");
    waiting->send("wait 70");  // the opponent watch is due, in scripted time
    Json w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    // Waiting on the link, or already ended as lost (on a slow machine): never won.
    EXPECT_EQ(w["fields"]["PointsJoueur"], 0);
    EXPECT_FALSE(Shows(w, "offline ...")) << w["nodes"];

    w = RunUntil(*waiting, mover, [](const Json& d) { return d["fields"]["PartieTerminee"] == 1; });
    ASSERT_FALSE(w.is_null());
    Json m = mover->dump();
    ASSERT_FALSE(m.is_null());
    EXPECT_EQ(m["fields"]["PartieTerminee"], 0) << "the opponent won before this game took its link as lost";
    EXPECT_EQ(w["alert"]["message"], app::networkWords(1).connectionLost);  // while still cut
    waiting->send("alert 0");
    waiting->send("frames 120");  // an award of points would have run
    w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    EXPECT_EQ(w["fields"]["PointsJoueur"], 0);
    EXPECT_EQ(w["fields"]["Score1"], before["fields"]["Score1"]);
    EXPECT_FALSE(Shows(w, "offline ...")) << w["nodes"];
    EXPECT_FALSE(fs::exists(dir_ / waiting->name / "held-reports.json"));

    mover->send("await PartieTerminee 1 30");  // hears the service close the silent game
    m = mover->dump();
    ASSERT_FALSE(m.is_null());
    EXPECT_EQ(m["fields"]["PartieTerminee"], 1);
    EXPECT_GT(m["fields"]["PointsJoueur"], 0);  // the opponent's departure is its win

    cut.cut(false);
    RunUntil(*waiting, mover, [&](const Json&) { return SignIns(*waiting) >= 2; });
    EXPECT_EQ(SignIns(*waiting), 2) << waiting->process->errors();
    servertest::RawClient reader;
    ASSERT_TRUE(reader.connect(static_cast<std::uint16_t>(port_)));
    ASSERT_EQ(reader.signIn("Reader").value("ok", false), true);
    const auto scores = reader.ask({{"op", "scores"}, {"board", "grp.classement"}});
    std::set<std::string> aliases;
    for (const auto& e : scores.value("scores", Json::array())) aliases.insert(e.value("alias", ""));
    EXPECT_EQ(aliases, std::set<std::string>{mover->name});
}

// A silence past the doubt but short of a dead link (as a mobile link that comes back): the
// match goes on, and the opponent's next move arrives.
TEST_F(LinkSilence, AShortSilenceResumesTheMatch) {
    if (HasFatalFailure()) return;
    Round r(port_);
    StartARound(r);
    if (HasFatalFailure()) return;
    Game *waiting = r.waiting, *mover = r.mover;
    relaytest::Relay& cut = *r.cut;

    cut.cutAfter("\"ev\":\"ping\"");
    waiting->send("await LiaisonMuette 1 10");
    mover->send("frames 2");
    ASSERT_FALSE(waiting->dump().is_null());
    cut.cut(false);
    mover->send(TapColumn(4));
    mover->send("until EtapeJeu 11 10");
    Receive(*waiting, 1, "until EtapeJeu 10 10");
    const Json w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    EXPECT_EQ(w["fields"]["PartieTerminee"], 0);
    EXPECT_EQ(w["fields"]["LiaisonMuette"], 0);
    EXPECT_EQ(w["fields"]["NombreJetons"], 1);
    EXPECT_EQ(w["alert"], nullptr);
}

// An outage shorter than 30 s (2.7 s here) that begins just before a ping would come, so that
// the game cut off has heard nothing for most of an interval already (3.1 s of silence in all,
// past the doubt): the match goes on, without points on either side, whether the game cut off
// is the one that moves during the outage or the one waiting for that move (the column
// arrives after the outage).
class ShortOutage : public LinkSilence, public ::testing::WithParamInterface<bool> {};

TEST_P(ShortOutage, JustBeforeAPingLetsTheMatchGoOn) {
    if (HasFatalFailure()) return;
    const bool moverCut = GetParam();
    Round r(port_);
    StartARound(r);
    if (HasFatalFailure()) return;
    Game* cutOff = moverCut ? r.mover : r.waiting;
    relaytest::Relay& relay = r.relayOf(cutOff);

    relay.cutAfter("\"ev\":\"ping\"", 400ms);
    RunUntil(*cutOff, r.otherThan(cutOff), [&](const Json&) { return relay.isCut(); });
    ASSERT_TRUE(relay.isCut());
    const auto mend = std::chrono::steady_clock::now() + 2700ms;
    r.mover->send(TapColumn(4));  // during the outage: the column arrives after it
    bool doubted = false;
    const Json c = RunUntil(*cutOff, r.otherThan(cutOff), [&](const Json& d) {
        doubted = doubted || d["fields"]["LiaisonMuette"] == 1;
        return std::chrono::steady_clock::now() >= mend;
    });
    relay.cut(false);
    ASSERT_FALSE(c.is_null());
    EXPECT_TRUE(doubted);
    EXPECT_EQ(c["fields"]["PartieTerminee"], 0);

    r.mover->send("until EtapeJeu 11 10");
    Receive(*r.waiting, 1, "until EtapeJeu 10 10");
    RunUntil(*cutOff, r.otherThan(cutOff), [](const Json& d) { return d["fields"]["LiaisonMuette"] == 0; });
    for (Game* g : {r.waiting, r.mover}) {
        SCOPED_TRACE(g->name);
        const Json d = g->dump();
        ASSERT_FALSE(d.is_null());
        EXPECT_EQ(d["fields"]["PartieTerminee"], 0);
        EXPECT_EQ(d["fields"]["LiaisonMuette"], 0);
        EXPECT_EQ(d["fields"]["NombreJetons"], 1);
        EXPECT_EQ(d["fields"]["PointsJoueur"], 0);
        EXPECT_EQ(d["fields"]["PointsAdversaire"], 0);
        EXPECT_EQ(d["alert"], nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(LinkSilence, ShortOutage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TheMoverCutOff" : "TheWaitingGameCutOff"; });

// An invitation shown when the game takes its link for lost: it goes (no answer could reach
// the service), rather than staying for an Accept that leads nowhere.
TEST_F(LinkSilence, AnInvitationGoesWhenItsLinkIsTakenAsLost) {
    if (HasFatalFailure()) return;
    relaytest::Relay relay(port_);
    auto ana = Start("Ana", relay);
    SignIn(*ana);
    ASSERT_FALSE(ana->dump().is_null());
    servertest::RawClient bo;
    ASSERT_TRUE(bo.connect(static_cast<std::uint16_t>(port_)));
    ASSERT_EQ(bo.signIn("Bo").value("ok", false), true);
    ASSERT_EQ(bo.ask({{"op", "find"}, {"to", PlayerId("Ana")}}).value("ok", false), true);
    const std::string invitation = app::networkWords(1).invitation;
    auto title = [](const Json& d) { return d["alert"].is_object() ? d["alert"].value("title", "") : ""; };
    Json a = RunUntil(*ana, nullptr, [&](const Json& d) { return title(d) == invitation; });
    ASSERT_FALSE(a.is_null());
    ASSERT_EQ(title(a), invitation);

    relay.cut(true);
    a = RunUntil(*ana, nullptr, [&](const Json& d) { return title(d) != invitation; });
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["alert"], nullptr);
    EXPECT_NE(ana->process->errors().find("was lost"), std::string::npos) << ana->process->errors();
}

// The link of either player dies once the match is decided: each game keeps the result on its
// screen, the one cut off says only that its connection was lost, and no point moves.
class DecidedMatch : public LinkSilence, public ::testing::WithParamInterface<bool> {};

TEST_P(DecidedMatch, KeepsItsResultWhenALinkDies) {
    if (HasFatalFailure()) return;
    const bool winnerCut = GetParam();
    relaytest::Relay relayA(port_), relayB(port_);
    auto ana = Start("Ana", relayA);
    auto bo = Start("Bo", relayB);
    PlayAWholeGame(*ana, *bo);  // Ana wins
    if (HasFatalFailure()) return;
    Game* cutOff = winnerCut ? ana.get() : bo.get();
    Game* other = winnerCut ? bo.get() : ana.get();
    std::map<std::string, Json> decided;
    for (Game* g : {ana.get(), bo.get()}) {
        decided[g->name] = g->dump();
        ASSERT_FALSE(decided[g->name].is_null());
    }
    (winnerCut ? relayA : relayB).cut(true);
    // The game cut off takes its link for lost; then the service closes that connection and
    // the other game hears that its opponent left.
    RunUntil(*cutOff, other, [](const Json& d) { return d["fields"]["PartieTerminee"] == 1; });
    RunUntil(*other, nullptr, [](const Json& d) { return d["fields"]["PartieTerminee"] == 1; });
    for (Game* g : {ana.get(), bo.get()}) {
        SCOPED_TRACE(g->name);
        g->send("frames 120");  // an award of points would have run
        const Json d = g->dump();
        ASSERT_FALSE(d.is_null());
        const Json& was = decided[g->name];
        EXPECT_EQ(d["fields"]["PartieTerminee"], 1);
        EXPECT_EQ(d["fields"]["PartieGagnee"], was["fields"]["PartieGagnee"]);
        EXPECT_EQ(d["fields"]["PartiePerdue"], was["fields"]["PartiePerdue"]);
        for (const char* f : {"Score1", "Score2", "PointsJoueur", "PointsAdversaire"}) {
            EXPECT_EQ(d["fields"][f], was["fields"][f]) << f;
        }
        EXPECT_EQ(Label(d, "LabelDepart"), g == ana.get() ? "Ana you win !!" : "Ana has win ...");
        EXPECT_EQ(Label(d, "LabelJeu2"), "Quit");  // the Replay button gone
        EXPECT_FALSE(Shows(d, "offline ...") || Shows(d, "gone ...")) << Label(d, "LabelJeu");
        // The one cut off cannot tell whether its opponent left: it says only that its link
        // was lost.
        if (g == cutOff) {
            EXPECT_EQ(d["alert"]["message"], app::networkWords(1).linkLost);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LinkSilence, DecidedMatch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TheWinnerCutOff" : "TheLoserCutOff"; });

// A search started over a silent link: the player hears that the game network cannot be
// reached, once the link is taken as lost, and the menu's button is free again.
TEST_F(LinkSilence, ASearchOverASilentLinkSaysTheNetworkCannotBeReached) {
    if (HasFatalFailure()) return;
    relaytest::Relay relay(port_);
    auto ana = Start("Ana", relay);
    SignIn(*ana);
    ASSERT_FALSE(ana->dump().is_null());
    relay.cut(true);
    ana->send(TapOnline());
    const std::string said = "The game network cannot be reached.";
    const Json a = RunUntil(*ana, nullptr, [&](const Json& d) { return d["alert"].value("message", "") == said; });
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["alert"]["message"], said);
    EXPECT_EQ(a["alert"]["buttons"], Json::array({"OK"}));
}

}  // namespace
