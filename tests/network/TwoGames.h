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
#include "app/MenuLayout.h"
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

    fs::path dir_;
    std::string lang_ = "en-US";  ///< the language of the games started next
    int port_ = 0;
    std::unique_ptr<proctest::Child> service_;
};

}  // namespace twogames
