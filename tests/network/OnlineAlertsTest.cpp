// What the network tells a player between real processes (the service and headless games,
// each with its own data folder): how an invitation the player sent ended, and that another
// game signed in with the same key, which then keeps the sign-in until this player asks.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "Processes.h"
#include "TwoGames.h"
#include "app/words/NetworkWords.h"
#include "server/RawClient.h"

namespace {

using twogames::Game;
using Json = nlohmann::json;
namespace fs = std::filesystem;

class OnlineAlerts : public twogames::Fixture {
protected:
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Runs a few frames of each game, the wall clock passing between them, until `done` holds
    // of the first one's dump (30 s at most, a hang guard); that dump.
    static Json RunUntil(Game& first, Game& second, const std::function<bool(const Json&)>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Json d;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            second.send("frames 2");
            first.send("frames 2");
            d = first.dump();
        } while (!d.is_null() && !done(d) && std::chrono::steady_clock::now() < end);
        return d;
    }

    // Lines of what `g` wrote on standard error that hold `text`.
    static long Said(Game& g, const std::string& text) {
        std::istringstream lines(g.process->errors());
        long n = 0;
        for (std::string l; std::getline(lines, l);) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(OnlineAlerts, TheInviterHearsThatTheInvitedPlayerDeclinedOrIsGone) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto bo = StartGame("Bo", Address());
    auto cy = StartGame("Cy", Address());
    SignIn(*bo);
    SignIn(*cy);
    ASSERT_FALSE(bo->dump().is_null() || cy->dump().is_null());  // signed in, their keys made
    struct Case {
        const char* invited;
        std::unique_ptr<Game>& game;
        const char* answer;  // "" ends the invited game instead
        const char* said;
    } cases[] = {{"Bo", bo, "alert 0", "Bo declined ..."}, {"Cy", cy, "", "Cy is gone ..."}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.invited);
        auto ana = StartGame(std::string("Ana") + k.invited, Address(), {"XALVOR_INVITE=" + PlayerId(k.invited)});
        SignIn(*ana);
        ana->send(TapOnline());
        k.game->send("await alert Invitation 30");
        if (*k.answer) {
            k.game->send(k.answer);
            k.game->send("frames 5");
            ASSERT_FALSE(k.game->dump().is_null());
        } else {
            ASSERT_FALSE(k.game->dump().is_null());  // the invitation is there
            k.game.reset();
        }
        ana->send("await alert Invitation 30");
        const Json a = ana->dump();
        ASSERT_FALSE(a.is_null());
        EXPECT_EQ(a["alert"]["message"], k.said);
    }
}

// An invitation accepted from a player whose link is silent (a raw client that never sends
// its game's draw): the service pairs them, and the invited player's panel goes on saying
// whom the game waits for, until that player is taken as gone; Cancel meanwhile leaves the
// match.
TEST_F(OnlineAlerts, AnAcceptedInvitationFromASilentInviterShowsTheWait) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto bo = StartGame("Bo", Address());
    SignIn(*bo);
    ASSERT_FALSE(bo->dump().is_null());
    servertest::RawClient ana;
    ASSERT_TRUE(ana.connect(static_cast<std::uint16_t>(port_)));
    ASSERT_EQ(ana.signIn("Ana").value("ok", false), true);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited out");
        ASSERT_EQ(ana.ask({{"op", "find"}, {"to", PlayerId("Bo")}}).value("ok", false), true);
        bo->send("await alert Invitation 30");
        bo->send("alert 1");  // Accept
        ASSERT_TRUE(ana.event("match", std::chrono::seconds(10)));
        bo->send("await JoueursCharges 1 10");  // paired, the players known: no draw comes
        bo->send("frames 30");
        Json b = bo->dump();
        ASSERT_FALSE(b.is_null());
        ASSERT_TRUE(b["alert"].is_object()) << "nothing shown while the game waits";
        EXPECT_EQ(b["alert"]["message"], "Waiting for Ana ...");
        if (cancel) {
            bo->send("alert 0");
            const auto left = ana.event("state", std::chrono::seconds(5));
            ASSERT_TRUE(left);
            EXPECT_EQ(left->value("state", 0), 2);
            bo->send("frames 5");
            b = bo->dump();
            ASSERT_FALSE(b.is_null());
            EXPECT_EQ(b["alert"], nullptr);
            EXPECT_EQ(b["scene"], "Menu");
        } else {
            bo->send("wait 16");  // the draw's 15 s run out
            b = bo->dump();
            ASSERT_FALSE(b.is_null());
            EXPECT_EQ(b["alert"]["message"], "Ana is gone ...");
            bo->send("alert 0");
            ASSERT_TRUE(ana.event("state", std::chrono::seconds(5)));  // Bo's game left
        }
    }
}

// Inviting the same player again at once: the service refuses it for a while (10 s after a
// decline, 60 s after no answer); the inviter hears how long, in whole seconds, and the game
// asks the service nothing more about that player.
TEST_F(OnlineAlerts, ARefusedReinvitationSaysTheServicesWaitAndAsksNothingMore) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto bo = StartGame("Bo", Address());
    SignIn(*bo);
    ASSERT_FALSE(bo->dump().is_null());
    auto ana = StartGame("Ana", Address(), {"XALVOR_INVITE=" + PlayerId("Bo")});
    SignIn(*ana);
    ana->send(TapOnline());
    bo->send("await alert Invitation 30");
    bo->send("alert 0");  // declined
    ASSERT_FALSE(bo->dump().is_null());
    ana->send("await alert Invitation 30");
    Json a = ana->dump();
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["alert"]["message"], "Bo declined ...");
    ana->send("alert 0");
    ana->send(TapOnline());  // again, well within the 10 s
    ana->send("await alert Invitation 10");
    a = ana->dump();
    ASSERT_FALSE(a.is_null());
    const std::string said = a["alert"]["message"];
    std::smatch wait;
    ASSERT_TRUE(std::regex_match(said, wait, std::regex("You invited Bo a moment ago: try again in ([0-9]+) s\\.")))
        << said;
    EXPECT_GE(std::stoi(wait[1]), 1);
    EXPECT_LE(std::stoi(wait[1]), 10);
    EXPECT_EQ(a["alert"]["buttons"], Json::array({"OK"}));
    // Whatever the game asked after the refusal has reached the service once Bo's next
    // request has (both were sent before it).
    bo->send("frames 30");
    ASSERT_FALSE(bo->dump().is_null());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(service_->errors().find("no such player"), std::string::npos) << service_->errors();
}

// An invitation the game refuses itself, sending nothing (the player's own id, a text that is
// no player id), and one to an id no player signed in has: each said in one sentence.
TEST_F(OnlineAlerts, AnInvitationToNoOtherPlayerSaysWhyAndOnlyARealIdIsSent) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    {
        auto ana = StartGame("Ana", Address());
        SignIn(*ana);
        ASSERT_FALSE(ana->dump().is_null());  // its key and alias kept
    }
    const std::string own = PlayerId("Ana");
    struct Case {
        std::string to;
        std::string said;
        bool sent;
    } cases[] = {{own, "You cannot invite yourself.", false},
                 {"Bob!", "Bob! is not a player id.", false},
                 {"p0123456789abcdef", "p0123456789abcdef is unknown or not signed in ...", true},
                 // Pasted with white space around it: the id all the same.
                 {" p0123456789abcdef\t", "p0123456789abcdef is unknown or not signed in ...", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.to);
        auto ana = StartGame("Ana", Address(), {"XALVOR_INVITE=" + k.to});
        // Pressed again and again: a refusal the service counted would bar the address.
        for (int press = 0; press < 3; ++press) {
            ana->send(TapOnline());
            ana->send("await alert Invitation 10");
            const Json a = ana->dump();
            ASSERT_FALSE(a.is_null());
            EXPECT_EQ(a["alert"]["message"], k.said);
            ana->send("alert 0");
        }
        // The first two were never sent: the service refused nothing.
        if (!k.sent) {
            EXPECT_EQ(service_->errors().find("refused ("), std::string::npos) << service_->errors();
        }
    }
}

// A service that refuses the connection in place of its welcome (too many from one address):
// the player reads why in the game's language under the not-signed-in alert, and stderr calls
// it a refusal in the service's words.
TEST_F(OnlineAlerts, AConnectionTheServiceRefusesIsSaidInTheGamesLanguage) {
    StartService({"--max-per-address", "1"});
    if (HasFatalFailure() || IsSkipped()) return;
    auto bo = StartGame("Bo", Address());
    SignIn(*bo);
    ASSERT_FALSE(bo->dump().is_null());  // Bo holds the address's one connection
    fs::create_directories(dir_ / "Ana");
    std::ofstream(dir_ / "Ana" / "player.alias") << "Ana\n";  // signs in by itself
    lang_ = "fr-FR";
    auto ana = StartGame("Ana", Address());
    ana->send("frames 30");
    ana->send(TapOnline());
    const Json a = RunUntil(*ana, *bo, [](const Json& d) { return !d["alert"].is_null(); });
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["alert"]["message"], "Non connecté ...\nTrop de connexions depuis cette adresse : réessayez plus tard.");
    EXPECT_GE(Said(*ana, "refused this game: too many connections from this address"), 1) << ana->process->errors();
    EXPECT_EQ(Said(*ana, "cannot be reached"), 0) << ana->process->errors();
}

// A data folder copied to a second machine: the game whose sign-in the copy took says so once
// and stays signed out while both run (its own retries would take it back every few seconds);
// the copy stays signed in until the first one's player taps Online.
TEST_F(OnlineAlerts, AGameWhoseSignInAnotherTookSaysItOnceAndWaitsForItsPlayer) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto first = StartGame("Ana", Address());
    SignIn(*first);
    ASSERT_FALSE(first->dump().is_null());  // signed in, its key and alias kept
    fs::create_directories(dir_ / "Ana2");
    for (const char* file : {"player.key", "player.alias"}) fs::copy_file(dir_ / "Ana" / file, dir_ / "Ana2" / file);
    auto second = StartGame("Ana2", Address());
    const std::string replaced = app::networkWords(1).replaced;
    // The copy signs in by itself; the first hears it.
    Json f = RunUntil(*first, *second, [](const Json& d) { return !d["alert"].is_null(); });
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["alert"]["title"], "Online");
    EXPECT_EQ(f["alert"]["message"], replaced);
    first->send("alert 0");

    // Both keep running for a while, the wall clock passing between their frames.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (Game* g : {first.get(), second.get()}) g->send("frames 3");
    }
    f = first->dump();
    const Json s = second->dump();
    ASSERT_FALSE(f.is_null() || s.is_null());
    EXPECT_EQ(f["alert"], nullptr);
    EXPECT_EQ(s["alert"], nullptr);
    EXPECT_EQ(Said(*first, "signed in from another"), 1) << first->process->errors();
    EXPECT_EQ(Said(*second, "signed in from another"), 0) << second->process->errors();

    // The first one's player asks for the network: it signs in and looks for an opponent, and
    // now the copy hears it.
    first->send(TapOnline());
    first->send("await alert Online 30");
    second->send("await alert Online 30");
    const Json s2 = second->dump();
    ASSERT_FALSE(s2.is_null());
    EXPECT_EQ(s2["alert"]["message"], replaced);
    f = first->dump();
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["alert"]["buttons"], Json::array({"Cancel"}));  // the search runs
    EXPECT_EQ(Said(*first, "signed in from another"), 1) << first->process->errors();
}

}  // namespace

// Another game takes the sign-in over while this one plays a match: this one ends the match
// without points for itself and holds no score report; its opponent wins it as from any
// player who leaves.
TEST_F(OnlineAlerts, AMatchEndedByASignInTakenOverCreditsTheReplacedGameNothing) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto ana = StartGame("Ana", Address());
    auto bo = StartGame("Bo", Address());
    SignIn(*ana);
    SignIn(*bo);
    for (Game* g : {ana.get(), bo.get()}) g->send(TapOnline());
    for (Game* g : {ana.get(), bo.get()}) g->send("await scene JeuOnline 30");
    for (Game* g : {ana.get(), bo.get()}) g->send("until EtapeJeu 10|11 20");  // a round runs
    ASSERT_FALSE(ana->dump().is_null() || bo->dump().is_null());

    fs::create_directories(dir_ / "Ana2");
    for (const char* file : {"player.key", "player.alias"}) fs::copy_file(dir_ / "Ana" / file, dir_ / "Ana2" / file);
    auto copy = StartGame("Ana2", Address());
    const Json a = RunUntil(*ana, *copy, [](const Json& d) { return !d["alert"].is_null(); });
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a["alert"]["message"], app::networkWords(1).replaced);
    EXPECT_EQ(a["fields"]["PartieTerminee"], 1);
    EXPECT_EQ(a["fields"]["PointsJoueur"], 0);
    ana->send("frames 120");  // the point award would have run
    ASSERT_FALSE(ana->dump().is_null());
    EXPECT_FALSE(fs::exists(dir_ / "Ana" / "held-reports.json"));

    bo->send("until PartieTerminee 1 30");  // the opponent's game: a player who left
    const Json b = bo->dump();
    ASSERT_FALSE(b.is_null());
    EXPECT_GT(b["fields"]["PointsJoueur"], 0);
}
