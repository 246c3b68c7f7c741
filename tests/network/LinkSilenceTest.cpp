// A game whose own link to the service goes silent (a pulled cable: nothing passes, both
// sockets stay open), between real processes: the service, headless games with their own data
// folders, and a relay that cuts one game's link. The service pings every 1.5 s here, and the
// games are told so (XALVOR_NETWORK_PING), so the link is in doubt after 2 s of silence and
// dead after 3.5 s, and the service closes a connection silent for 4.5 s.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "Processes.h"
#include "Relay.h"
#include "TwoGames.h"
#include "app/NetworkWords.h"
#include "app/SignInWords.h"
#include "server/RawClient.h"

namespace {

using twogames::Game;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kPing = "1.5";

class LinkSilence : public twogames::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        StartService({"--ping", kPing});
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    std::unique_ptr<Game> Start(const std::string& name, const relaytest::Relay& relay) {
        return StartGame(name, "127.0.0.1:" + std::to_string(relay.port()),
                         {std::string("XALVOR_NETWORK_PING=") + kPing, "XALVOR_VERBOSE=1"});
    }

    // Runs frames of `g` (and of `other`, so that it answers the service's pings), the wall
    // clock passing between them, until `done` holds of g's dump (30 s at most, a hang guard).
    static Json RunUntil(Game& g, Game* other, const std::function<bool(const Json&)>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Json d;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (other) other->send("frames 2");
            g.send("frames 2");
            d = g.dump();
        } while (!d.is_null() && !done(d) && std::chrono::steady_clock::now() < end);
        return d;
    }

    // Times `g` says it signed in (XALVOR_VERBOSE).
    static long SignIns(Game& g) {
        std::istringstream lines(g.process->errors());
        long n = 0;
        for (std::string l; std::getline(lines, l);) n += l.find("signed in to the game network") != std::string::npos;
        return n;
    }

    // Two games, each through a relay of its own, signed in and in a match with a round
    // running: `waiting` is the one whose opponent moves first, `cut` its relay, `mover` the other.
    struct Round {
        relaytest::Relay relayA, relayB;
        std::unique_ptr<Game> ana, bo;
        Game *waiting = nullptr, *mover = nullptr;
        relaytest::Relay* cut = nullptr;
        explicit Round(int port) : relayA(port), relayB(port) {}
    };
    void StartARound(Round& r) {
        r.ana = Start("Ana", r.relayA);
        r.bo = Start("Bo", r.relayB);
        SignIn(*r.ana);
        SignIn(*r.bo);
        for (Game* g : {r.ana.get(), r.bo.get()}) g->send(TapOnline());
        for (Game* g : {r.ana.get(), r.bo.get()}) g->send("await scene JeuOnline 30");
        for (Game* g : {r.ana.get(), r.bo.get()}) g->send("until EtapeJeu 10|11 20");
        const Json a = r.ana->dump();
        ASSERT_FALSE(a.is_null() || r.bo->dump().is_null());
        const bool anaWaits = a["fields"]["EtapeJeu"] == 11;
        r.waiting = anaWaits ? r.ana.get() : r.bo.get();
        r.mover = anaWaits ? r.bo.get() : r.ana.get();
        r.cut = anaWaits ? &r.relayA : &r.relayB;
    }

    static bool Shows(const Json& d, const std::string& text) {
        for (const auto& n : d["nodes"])
            if (n.value("text", "").find(text) != std::string::npos) return true;
        return false;
    }
};

// The link of the game waiting for its opponent's move goes silent for good. Its opponent watch
// comes due (45 s of scripted time) while the link is in doubt and waits; the link is then
// taken as lost: the match ends there without points, with the alert at once, nothing held,
// the opponent not called gone. The service closes that connection in turn and the opponent
// wins by departure. Once the link is back the game signs in again by itself.
TEST_F(LinkSilence, AGameCutOffEndsItsMatchAsLostWithoutPointsAndSignsInAgain) {
    if (HasFatalFailure()) return;
    Round r(port_);
    StartARound(r);
    if (HasFatalFailure()) return;
    Game *waiting = r.waiting, *mover = r.mover;
    relaytest::Relay& cut = *r.cut;
    const Json before = waiting->dump();
    ASSERT_FALSE(before.is_null());

    cut.cut(true);
    mover->send("await PartieTerminee 1 30");  // hears the service close the silent game
    waiting->send("await LiaisonMuette 1 10");
    waiting->send("wait 50");  // the opponent watch is due, in scripted time
    Json w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    // Waiting on the link, or already ended as lost (on a slow machine): never won.
    EXPECT_EQ(w["fields"]["PointsJoueur"], 0);
    EXPECT_FALSE(Shows(w, "offline ...")) << w["nodes"];

    waiting->send("await PartieTerminee 1 20");
    w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    EXPECT_EQ(w["alert"]["message"], app::networkWords(1).connectionLost);  // while still cut
    waiting->send("alert 0");
    waiting->send("frames 120");  // an award of points would have run
    w = waiting->dump();
    ASSERT_FALSE(w.is_null());
    EXPECT_EQ(w["fields"]["PointsJoueur"], 0);
    EXPECT_EQ(w["fields"]["Score1"], before["fields"]["Score1"]);
    EXPECT_FALSE(Shows(w, "offline ...")) << w["nodes"];
    EXPECT_FALSE(fs::exists(dir_ / waiting->name / "held-reports.json"));

    const Json m = mover->dump();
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
