// Moves that cross news from the other device at a round's end or during a fall, between two
// headless game processes through a real xalvor-network. Relays hold chosen lines for a game
// so that the test decides when, in that game's time, each one arrives. Wherever a game waits
// for the other process, its clock runs at about the wall clock's pace.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Relay.h"
#include "TwoGames.h"
#include "platform/network/Identity.h"
#include "server/RawClient.h"

namespace {

using twogames::Game;
using Json = nlohmann::json;

class LateRoundEnd : public twogames::Fixture {
protected:
    // Runs the games a frame at a time, together, at about the wall clock's pace, until
    // `done` holds for each one's dump. A failure after `seconds` of wall time.
    bool Paced(const std::vector<Game*>& games, const std::function<bool(const Json&)>& done,
               double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::vector<bool> there(games.size(), false);
        for (;;) {
            bool all = true;
            for (std::size_t i = 0; i < games.size(); ++i) {
                if (there[i]) continue;
                const Json d = games[i]->dump();
                if (d.is_null()) return false;
                there[i] = done(d);
                if (!there[i]) games[i]->send("frames 1");
                all = all && there[i];
            }
            if (all) return true;
            if (std::chrono::steady_clock::now() > end) {
                std::string why;
                for (Game* g : games) why += "\n" + g->name + ":\n" + g->process->errors();
                ADD_FAILURE() << "not reached within " << seconds << " s" << why;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }
    static std::function<bool(const Json&)> Is(const std::string& field, int value) {
        return [field, value](const Json& d) { return d["fields"].value(field, -1) == value; };
    }

    // Both games sign in and touch Online; the service pairs them and both count down.
    // Returns the game that moves first.
    Game* Match(Game& ana, Game& bo) {
        SignIn(ana);
        SignIn(bo);
        for (Game* g : {&ana, &bo}) g->send(TapOnline());
        for (Game* g : {&ana, &bo}) g->send("await scene JeuOnline 30");
        for (Game* g : {&ana, &bo}) g->send("until EtapeJeu 10|11 20");
        const Json a = ana.dump();
        if (bo.dump().is_null() || a.is_null()) return nullptr;
        return a["fields"]["EtapeJeu"] == 10 ? &ana : &bo;
    }

    // `mover` plays `column`, its `tokens`-th token of the round; its turn ends here, and the
    // other game takes the move and has its turn.
    void Move(Game& mover, Game& other, int column, int tokens) {
        mover.send(TapColumn(column));
        mover.send("until EtapeJeu 11 10");
        ASSERT_FALSE(mover.dump().is_null());
        ASSERT_TRUE(Paced({&other}, Is("NombreJetons", tokens)));
        other.send("until EtapeJeu 10 10");
        ASSERT_FALSE(other.dump().is_null());
    }

    static double Time(Game& g) {
        const Json d = g.dump();
        return d.is_null() ? 0 : d["t"].get<double>();
    }
    static void Wait(Game& g, double seconds) {
        if (seconds <= 0) return;
        std::ostringstream w;
        w << "wait " << seconds;
        g.send(w.str());
    }

    // A player of the service with a leaderboard score, signed in once with the key of the
    // game data folder `name` (made here), as that game will sign in later.
    void Registered(const std::string& name, int score) {
        const auto data = dir_ / name;
        std::filesystem::create_directories(data);
        std::string error;
        const auto key = platform::network::loadOrCreateKey(data.string(), error);
        ASSERT_TRUE(key) << error;
        servertest::RawClient c;
        ASSERT_TRUE(c.connect(static_cast<std::uint16_t>(port_)));
        ASSERT_EQ(c.signIn(name, *key).value("ok", false), true);
        const Json report = {{"op", "report"}, {"board", "grp.classement"}, {"value", score}};
        ASSERT_EQ(c.ask(report).value("ok", false), true);
    }

    // Both boards hold the same tokens, colour-swapped when both players chose one colour.
    static void ExpectSameBoards(const Json& a, const Json& b) {
        std::string board = a["fields"]["board"];
        if (a["fields"]["CouleurJoueur"] == b["fields"]["CouleurJoueur"])
            for (char& c : board) c = c == '1' ? '2' : c == '2' ? '1' : c;
        EXPECT_EQ(board, b["fields"]["board"]);
    }
};

// Where the loser is when the winner's first column of round 2 reaches it: clearing the
// board, between the end of the winning token's fall and the announcement of the next round,
// or still to read the winning move, which comes with it.
enum class Arrivee { PendantLeVidage, EnFinDeManche, AvecLeCoupGagnant };
struct Retard {
    double lag;
    Arrivee at;
};
void PrintTo(const Retard& r, std::ostream* o) { *o << r.lag << " s"; }

// The second mover wins round 1 and so begins round 2, moving in the first frame of its turn;
// the loser's device reads the winning move `lag` seconds late (an outage, a stalled
// process). At 6 and 7 s the loser's code 8 for that round reaches the winner while the
// winner's first token of round 2 falls; at 7 s the winner's column then reaches the loser
// right behind the round's end there; at 12 s both reach the loser together. Each time the
// column that went out is the one dropped, the loser plays it as its countdown ends, and the
// game goes on alike on both boards.
class LoserBehind : public LateRoundEnd, public ::testing::WithParamInterface<Retard> {};

TEST_P(LoserBehind, TheNextRoundsFirstMoveIsTheColumnDroppedAndIsPlayedThere) {
    const Retard r = GetParam();
    const double lag = r.lag;
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    relaytest::Relay relayA(port_), relayB(port_);
    ASSERT_TRUE(relayA.port() > 0 && relayB.port() > 0);
    auto ana = StartGame("Ana", "127.0.0.1:" + std::to_string(relayA.port()));
    auto bo = StartGame("Bo", "127.0.0.1:" + std::to_string(relayB.port()));
    Game* firstMover = Match(*ana, *bo);
    ASSERT_TRUE(firstMover);
    Game& loser = *firstMover;
    Game& winner = firstMover == ana.get() ? *bo : *ana;
    relaytest::Relay& toLoser = firstMover == ana.get() ? relayA : relayB;
    relaytest::Relay& toWinner = firstMover == ana.get() ? relayB : relayA;

    // Round 1: the loser plays 1, 2, 1, 2, the winner column 7 four times.
    for (int move = 0; move < 7; ++move) {
        Game& mover = move % 2 == 0 ? loser : winner;
        Move(mover, move % 2 == 0 ? winner : loser, move % 2 == 1 ? 7 : 1 + (move / 2) % 2,
             move + 1);
        ASSERT_FALSE(HasFatalFailure()) << "move " << move;
    }
    toLoser.hold();
    toWinner.hold();
    winner.send(TapColumn(7));
    winner.send("until ScoreJoueur 1 10");
    const double won = Time(winner);
    ASSERT_TRUE(toLoser.waitHeld(1, 5));

    // Round 2: the winner drops its first token.
    winner.send("until EtapeJeu 10 20");
    winner.send(TapColumn(4));
    const double dropped = Time(winner);
    std::size_t toWinnerHeld = 0;
    if (r.at != Arrivee::AvecLeCoupGagnant) {
        // The loser reads the winning move, judges it and sends code 8 ...
        const double read = Time(loser);
        toLoser.releaseOne();
        loser.send("until ScoreAdversaire 1 10");
        const double eight = Time(loser);
        ASSERT_TRUE(toWinner.waitHeld(1, 5));
        // ... which reaches the winner while its token still falls.
        Wait(winner, won + lag + (eight - read) - dropped);
        const Json w = winner.dump();
        ASSERT_FALSE(w.is_null());
        ASSERT_EQ(w["fields"]["EtapeJeu"], 99) << "the winner's token has landed already";
        toWinner.releaseOne();
        winner.send("until EtapeJeu 11 10");
        const double sent = Time(winner);
        ASSERT_TRUE(toLoser.waitHeld(1, 5));
        // The winner's column reaches the loser at its time.
        Wait(loser, sent - (won + lag + (eight - read)) - 1.0 / 60);
        const Json l = loser.dump();
        ASSERT_FALSE(l.is_null());
        const Json& e = l["fields"];
        if (r.at == Arrivee::PendantLeVidage)
            EXPECT_TRUE(e["EtatManche"] == 2 || e["EtatManche"] == 3) << e["EtatManche"];
        else
            EXPECT_TRUE(e["EtatManche"] == 0 && e["AttenteAdversaire"] == 99) << e["EtatManche"];
        toLoser.releaseOne();
    } else {
        winner.send("until EtapeJeu 11 10");
        ASSERT_FALSE(winner.dump().is_null());
        ASSERT_TRUE(toLoser.waitHeld(2, 5));
        toLoser.releaseOne();
        toLoser.releaseOne();
        toWinnerHeld = 1;  // the loser's code 8, once it has judged the winning move
    }

    // The loser's countdown ends, the winner's column falls there, and the loser's clock
    // runs for its own move.
    loser.send("wait 12");
    Json l = loser.dump(), w = winner.dump();
    ASSERT_FALSE(l.is_null() || w.is_null());
    EXPECT_EQ(l["fields"]["NombreJetons"], 1);
    EXPECT_EQ(l["fields"]["HauteurColonne4"], 1);
    EXPECT_EQ(w["fields"]["NombreJetons"], 1);
    ExpectSameBoards(l, w);
    EXPECT_EQ(l["fields"]["EtapeJeu"], 10);
    if (l["fields"]["EtapeJeu"] != 10) return;  // the loser never got its turn

    // The loser answers and the winner takes it.
    loser.send(TapColumn(5));
    loser.send("until EtapeJeu 11 10");
    ASSERT_FALSE(loser.dump().is_null());
    ASSERT_TRUE(toWinner.waitHeld(toWinnerHeld + 1, 5));
    for (std::size_t i = 0; i <= toWinnerHeld; ++i) toWinner.releaseOne();
    ASSERT_TRUE(Paced({&winner}, Is("NombreJetons", 2), 5));
    winner.send("until EtapeJeu 10 10");
    l = loser.dump();
    w = winner.dump();
    ASSERT_FALSE(l.is_null() || w.is_null());
    EXPECT_EQ(w["fields"]["NombreJetons"], 2);
    ExpectSameBoards(l, w);
}

INSTANTIATE_TEST_SUITE_P(Lags, LoserBehind,
                         ::testing::Values(Retard{6, Arrivee::PendantLeVidage},
                                           Retard{7, Arrivee::EnFinDeManche},
                                           Retard{12, Arrivee::AvecLeCoupGagnant}),
                         [](const auto& c) { return std::to_string(int(c.param.lag)) + "s"; });

// The opponent's leaderboard entry, asked for as the match starts, reaches the first mover's
// game while its first token falls: the move that goes out is that column, not the stale code
// of the match record that the entry's arrival reloads.
TEST_F(LateRoundEnd, TheFirstMoveGoesOutWhenTheOpponentsEntryArrivesDuringItsFall) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    Registered("Ana", 30);
    Registered("Bo", 40);
    ASSERT_FALSE(HasFatalFailure());
    relaytest::Relay relayA(port_), relayB(port_);
    ASSERT_TRUE(relayA.port() > 0 && relayB.port() > 0);
    for (auto* r : {&relayA, &relayB}) r->hold("\"scores\":");
    auto ana = StartGame("Ana", "127.0.0.1:" + std::to_string(relayA.port()));
    auto bo = StartGame("Bo", "127.0.0.1:" + std::to_string(relayB.port()));
    Game* first = Match(*ana, *bo);
    ASSERT_TRUE(first);
    Game& other = first == ana.get() ? *bo : *ana;
    relaytest::Relay& toFirst = first == ana.get() ? relayA : relayB;
    ASSERT_TRUE(toFirst.waitHeld(2, 5));  // its own score, then the opponent's entry

    first->send(TapColumn(3));
    Json f = first->dump();
    ASSERT_FALSE(f.is_null());
    ASSERT_EQ(f["fields"]["EtapeJeu"], 99);  // the token falls
    toFirst.releaseOne();
    toFirst.releaseOne();
    first->send("until EtapeJeu 11 10");
    f = first->dump();
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["fields"]["Score2"], first == ana.get() ? 40 : 30);  // the entry was read

    ASSERT_TRUE(Paced({&other}, Is("NombreJetons", 1), 5));
    other.send("until EtapeJeu 10 10");
    const Json o = other.dump();
    ASSERT_FALSE(o.is_null());
    EXPECT_EQ(o["fields"]["HauteurColonne3"], 1);
    ExpectSameBoards(f, o);
}

}  // namespace
