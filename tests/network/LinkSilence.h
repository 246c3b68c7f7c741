#pragma once
// The fixture of the tests of silent links, between real processes: the service, headless
// games with their own data folders, and relays that cut a game's link. Everything runs at a
// tenth of the real times: the service pings every 0.5 s here (5 s by default) and closes a
// connection silent for 5 s (50 s), and the games are told so (XALVOR_NETWORK_PING), so a link
// is in doubt after 1.5 s of silence and dead after 4 s, and an outage shorter than 3 s must pass.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Processes.h"
#include "Relay.h"
#include "TwoGames.h"
#include "server/RawClient.h"

namespace linksilence {

using twogames::Game;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kPing = "0.5";
constexpr const char* kSilence = "5";  // the service closes a silent connection after 50 s
using namespace std::chrono_literals;

class LinkSilence : public twogames::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        StartService({"--ping", kPing, "--silence", kSilence});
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
        relaytest::Relay& relayOf(const Game* g) { return g == ana.get() ? relayA : relayB; }
        Game* otherThan(const Game* g) { return g == ana.get() ? bo.get() : ana.get(); }
    };
    void StartARound(Round& r) {
        r.ana = Start("Ana", r.relayA);
        r.bo = Start("Bo", r.relayB);
        StartAMatch(*r.ana, *r.bo);
        for (Game* g : {r.ana.get(), r.bo.get()}) g->send("until EtapeJeu 10|11 20");
        const Json a = r.ana->dump();
        ASSERT_FALSE(a.is_null() || r.bo->dump().is_null());
        const bool anaWaits = a["fields"]["EtapeJeu"] == 11;
        r.waiting = anaWaits ? r.ana.get() : r.bo.get();
        r.mover = anaWaits ? r.bo.get() : r.ana.get();
        r.cut = anaWaits ? &r.relayA : &r.relayB;
    }

    // The text of the node `name`, "" when none.
    static std::string Label(const Json& d, const std::string& name) {
        for (const auto& n : d["nodes"])
            if (n.value("name", "") == name) return n.value("text", "");
        return "";
    }

    static bool Shows(const Json& d, const std::string& text) {
        for (const auto& n : d["nodes"])
            if (n.value("text", "").find(text) != std::string::npos) return true;
        return false;
    }

    // Runs `games` with their clocks at ten times the wall clock's pace, as the links' times
    // are a tenth of the real ones, for `seconds` of game time or until `stop` holds (looked
    // at between steps): a game's times in a turn then meet an outage as they would in life.
    static void RunScaled(std::initializer_list<Game*> games, double seconds,
                          const std::function<bool()>& stop = {}) {
        const auto start = std::chrono::steady_clock::now();
        double done = 0;
        while (done < seconds && !(stop && stop())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
            const double due = std::min(seconds, real.count() * 10);
            for (Game* g : games) g->send("wait " + std::to_string(due - done));
            done = due;
        }
    }

    // The leaderboard's entries at the service: alias and score.
    std::map<std::string, long long> ServiceScores() const {
        servertest::RawClient reader;
        std::map<std::string, long long> out;
        if (!reader.connect(static_cast<std::uint16_t>(port_))) return out;
        reader.signIn("Reader");
        const auto scores = reader.ask({{"op", "scores"}, {"board", "grp.classement"}});
        for (const auto& e : scores.value("scores", Json::array()))
            out[e.value("alias", "")] = e.value("value", 0LL);
        return out;
    }
};

}  // namespace linksilence
