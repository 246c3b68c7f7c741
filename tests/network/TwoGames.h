#pragma once
// A fixture that runs xalvor-network and headless games as separate processes, each game
// with its own data folder, all files in one temporary folder removed afterwards.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Processes.h"
#include "app/menu/MenuLayout.h"
#include "scene/ZonesPlateau.h"

namespace twogames {

namespace fs = std::filesystem;

/// A headless game process: a script line in, a dump out.
struct Game {
    std::string name;
    std::unique_ptr<proctest::Child> process;

    /// Sends one script line.
    void send(const std::string& line) { process->send(line); }
    /// Asks for a dump and reads it; null (and a test failure saying why) when the game
    /// ended or said nothing within 30 s (a failed `until` ends the script).
    nlohmann::json dump() {
        send("dump");
        const auto line = process->line(30);
        if (!line) {
            ADD_FAILURE() << name << " gave no dump; its errors:\n" << process->errors();
            return nullptr;
        }
        auto j = nlohmann::json::parse(*line, nullptr, false);
        if (j.is_discarded()) ADD_FAILURE() << name << " wrote no JSON: " << *line;
        return j.is_discarded() ? nlohmann::json() : j;
    }
};

/// The service and the games of one test.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xalvor-twogames-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        service_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// Starts xalvor-network on `listen` (port 0: any free port) with its data in the test's
    /// folder, `extra` arguments after, and `prefix` before the program (e.g. a namespace).
    /// Sets port_ from the line the service prints when it listens.
    void StartService(const std::vector<std::string>& extra, const std::string& listen = "127.0.0.1:0",
                      const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> argv = prefix;
        for (std::string a : {std::string(XALVOR_NETWORK_PATH), std::string("--listen"), listen,
                              std::string("--data"), (dir_ / "service").string()})
            argv.push_back(a);
        argv.insert(argv.end(), extra.begin(), extra.end());
        fs::create_directories(dir_ / "service");
        service_ = std::make_unique<proctest::Child>(argv, std::vector<std::string>{},
                                                     (dir_ / "service.err").string());
        ASSERT_TRUE(service_->running());
        const auto line = service_->line(10);
        ASSERT_TRUE(line) << "xalvor-network did not start:\n" << service_->errors();
        const auto colon = line->rfind(':');
        ASSERT_NE(colon, std::string::npos) << *line;
        port_ = std::stoi(line->substr(colon + 1));
        ASSERT_GT(port_, 0) << *line;
    }

    /// Starts a headless game signed in as `name` with the service at `address`, its data in
    /// its own folder; `env` adds variables, `prefix` goes before the program.
    std::unique_ptr<Game> StartGame(const std::string& name, const std::string& address,
                                    std::vector<std::string> env = {},
                                    const std::vector<std::string>& prefix = {}) {
        const fs::path data = dir_ / name;
        fs::create_directories(data);
        std::vector<std::string> argv = prefix;
        for (std::string a : {std::string(XALVOR_GAME_PATH), std::string("--headless"),
                              std::string("--lang"), lang_, std::string("--data"),
                              data.string()})
            argv.push_back(a);
        env.push_back("XALVOR_NETWORK=" + address);
        auto g = std::make_unique<Game>();
        g->name = name;
        g->process = std::make_unique<proctest::Child>(argv, env, (dir_ / (name + ".err")).string());
        EXPECT_TRUE(g->process->running()) << name;
        g->send("frames 2");
        return g;
    }

    /// The player id of the game whose data folder is `name`, as `xalvor --player-id` prints it.
    std::string PlayerId(const std::string& name) {
        proctest::Child c({XALVOR_GAME_PATH, "--player-id", "--data", (dir_ / name).string()}, {},
                          (dir_ / (name + ".id.err")).string());
        const auto line = c.line(30);
        EXPECT_TRUE(line) << c.errors();
        return line.value_or("");
    }

    /// "tap X Y" at a point of a 375 x 667 screen.
    static std::string Tap(double x, double y) {
        std::ostringstream s;
        s << "tap " << x << ' ' << y;
        return s.str();
    }
    /// The tap on the main menu's Online button.
    static std::string TapOnline() {
        const auto m = app::MenuLayout::CalculRelatif(667, 375);
        return Tap(m.x(11), m.y(12));
    }
    /// The tap that plays column n on the game screen.
    static std::string TapColumn(int n) {
        const auto u = scene::Unites::Calcul(667, 375);
        return Tap((scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * u.UniteColonne,
                   (double(u(scene::kBasPlateau)) + u(scene::kHautPlateau)) / 2);
    }

    /// Signs `g` in the first time: as the game has no alias yet, the sign-in panel asks
    /// for one; the game's name is typed there and confirmed.
    void SignIn(Game& g) {
        for (int i = 0; i < 70; ++i) g.send("key backspace");
        g.send("type " + g.name);
        g.send("key enter");
        g.send("await panel null 30");
    }

    /// Has `g` wait for the opponent's move that brings its board to `tokens` tokens, its
    /// clock at the wall clock's pace, then run on until `local` ("until ..."): only the wait
    /// on the other process keeps real time, the token's fall after it runs at full speed.
    static void Receive(Game& g, int tokens, const std::string& local) {
        g.send("await NombreJetons " + std::to_string(tokens) + " 30");
        g.send(local);
    }

    /// Both boards hold the same tokens; each device colours its own player's with its own
    /// colour, so with equal colour settings the two boards are colour-swapped.
    static void ExpectSameBoards(const nlohmann::json& a, const nlohmann::json& b, int move) {
        std::string board = a["fields"]["board"];
        if (a["fields"]["CouleurJoueur"] == b["fields"]["CouleurJoueur"]) {
            for (char& c : board) c = c == '1' ? '2' : c == '2' ? '1' : c;
        }
        EXPECT_EQ(board, b["fields"]["board"]) << "after move " << move;
    }

    /// Both sign in the first time and touch the menu's Online button; the service pairs them.
    void StartAMatch(Game& ana, Game& bo) {
        SignIn(ana);
        SignIn(bo);
        for (Game* g : {&ana, &bo}) g->send(TapOnline());
        for (Game* g : {&ana, &bo}) g->send("await scene JeuOnline 30");
    }

    /// Both games run until `until` holds; `a` and `b` get their dumps.
    static void Settle(Game& ana, Game& bo, nlohmann::json& a, nlohmann::json& b, const char* until) {
        ana.send(until);
        bo.send(until);
        a = ana.dump();
        b = bo.dump();
    }

    /// Plays the round that starts now until Ana takes it (she took `roundsWon` before); `a`
    /// and `b` end with both games' dumps at the moment the round is won on each. Unless
    /// `boSeesIt`: then Bo is left before Ana's winning move reaches it (`b` as it was).
    void WinARound(Game& ana, Game& bo, nlohmann::json& a, nlohmann::json& b, int roundsWon, int& moves,
                   bool boSeesIt = true) {
        Settle(ana, bo, a, b, "until EtapeJeu 10|11 20");
        ASSERT_FALSE(a.is_null() || b.is_null()) << "round " << roundsWon + 1;
        ASSERT_NE(a["fields"]["EtapeJeu"], b["fields"]["EtapeJeu"]) << "one side starts";
        Game* mover = a["fields"]["EtapeJeu"] == 10 ? &ana : &bo;
        int boMoves = 0;
        for (bool won = false; !won && moves < 40;) {
            Game* other = mover == &ana ? &bo : &ana;
            const int column = mover == &ana ? 1 : (boMoves++ % 6 < 3 ? 7 : 6);
            const int tokens = (mover == &ana ? a : b)["fields"]["NombreJetons"].get<int>() + 1;
            mover->send(TapColumn(column));
            ++moves;
            // Both sides judge the move: the turn passes, or Ana takes the round.
            won = mover == &ana && column == 1 &&
                  a["fields"]["HauteurColonne1"].get<int>() == 3;
            const std::string r = std::to_string(roundsWon + 1);
            mover->send(won ? "until ScoreJoueur " + r + " 10" : "until EtapeJeu 11 10");
            if (won && !boSeesIt) {
                a = ana.dump();
                return;
            }
            Receive(*other, tokens, won ? "until ScoreAdversaire " + r + " 10" : "until EtapeJeu 10 10");
            (mover == &ana ? a : b) = mover->dump();
            (mover == &ana ? b : a) = other->dump();
            ASSERT_FALSE(a.is_null() || b.is_null()) << "move " << moves;
            EXPECT_EQ(a["fields"]["NombreJetons"], tokens) << "move " << moves;
            ExpectSameBoards(a, b, moves);
            mover = other;
        }
    }

    /// Plays a whole game from the menu's Online button: Ana plays column 1 every time and
    /// Bo 7, 7, 7, 6, 6, 6, so Ana wins every round and the game in two.
    void PlayAWholeGame(Game& ana, Game& bo) {
        StartAMatch(ana, bo);
        nlohmann::json a, b;
        int moves = 0;
        for (int roundsWon = 0; roundsWon < 2; ++roundsWon) {
            WinARound(ana, bo, a, b, roundsWon, moves);
            if (HasFatalFailure()) return;
            if (roundsWon == 0) Settle(ana, bo, a, b, "until NombreJetons 0 20");
        }
        Settle(ana, bo, a, b, "until EtatManche 1 20");
        ASSERT_FALSE(a.is_null() || b.is_null());
        EXPECT_EQ(a["fields"]["PartieGagnee"], 1);
        EXPECT_EQ(b["fields"]["PartiePerdue"], 1);
        EXPECT_EQ(a["fields"]["ScoreJoueur"], 0);  // cleared by the ending
        EXPECT_EQ(b["fields"]["Nom2"], a["fields"]["Nom1"]);
    }

    fs::path dir_;
    std::string lang_ = "en-US";  ///< the language of the games started next
    int port_ = 0;
    std::unique_ptr<proctest::Child> service_;
};

}  // namespace twogames
