// The alias a player is known by, between real processes (the service and headless games, each
// with its own data folder): an alias given in XALVOR_PLAYER is kept for the starts after it,
// which sign in under it with no panel and no rename; a kept alias with white space of any
// width at its end signs in without it; a player whose alias file is gone and who signs in under
// another alias hears that the service renamed it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Processes.h"
#include "TwoGames.h"

namespace {

using twogames::Game;
namespace fs = std::filesystem;

class KeptAlias : public twogames::Fixture {
protected:
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Starts the game of data folder `name` with the detail lines on; `player` is its
    // XALVOR_PLAYER, or nothing (unset, whatever the test's environment holds).
    std::unique_ptr<Game> Start(const std::string& name, const std::string& player = "") {
        return StartGame(name, Address(), {"XALVOR_VERBOSE=1", player.empty() ? "XALVOR_PLAYER" : "XALVOR_PLAYER=" + player});
    }

    // Whether the dump `d` shows the sign-in panel.
    static bool ShowsPanel(const nlohmann::json& d) {
        for (const auto& n : d["nodes"]) {
            if (n.value("name", "") == "SignInPanel") return true;
        }
        return false;
    }

    // Runs `g` until it says it signed in (30 s at most, a hang guard): the alias the service
    // answered with, or "" when it did not sign in (the sign-in panel asks instead).
    static std::string SignedInAs(Game& g) {
        const std::regex said("signed in to the game network at [^ ]+ as (.*)");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            g.send("frames 2");
            const auto d = g.dump();
            if (d.is_null() || ShowsPanel(d)) return "";
            std::istringstream lines(g.process->errors());
            std::smatch m;
            for (std::string l; std::getline(lines, l);) {
                if (std::regex_search(l, m, said)) return m[1];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }

    // Ends `g` as its player would, its data folder then free for the next start.
    static void Quit(std::unique_ptr<Game>& g) {
        g->send("quit");
        EXPECT_EQ(g->process->exitStatus(10), 0) << g->process->errors();
        g.reset();
    }

    std::string Kept(const std::string& name) const {
        std::ifstream f(dir_ / name / "player.alias");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// XALVOR_PLAYER=Eve signs in as Eve and keeps it; the next start, without the variable, signs
// in as Eve again with no panel, and the service still knows the player as Eve. Another
// XALVOR_PLAYER later renames the player, and says so; one the service refuses renames nobody.
TEST_F(KeptAlias, AnAliasGivenInXalvorPlayerIsKeptAndNeverRenamedSilently) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto eve = Start("Eve", "Eve");
    EXPECT_EQ(SignedInAs(*eve), "Eve");
    EXPECT_EQ(Kept("Eve"), "Eve");
    Quit(eve);

    eve = Start("Eve");
    EXPECT_EQ(SignedInAs(*eve), "Eve") << eve->process->errors();
    const auto d = eve->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_FALSE(ShowsPanel(d));
    EXPECT_EQ(eve->process->errors().find("no longer"), std::string::npos) << eve->process->errors();
    Quit(eve);

    eve = Start("Eve", "Eva");
    EXPECT_EQ(SignedInAs(*eve), "Eva");
    EXPECT_NE(eve->process->errors().find("xalvor: the game network now knows this player as Eva, no longer as Eve\n"),
              std::string::npos)
        << eve->process->errors();
    EXPECT_EQ(Kept("Eve"), "Eva");
    Quit(eve);

    // A rename the service refuses (another player holds the name) leaves the player as kept.
    auto ana = Start("Ana", "Ana");
    ASSERT_EQ(SignedInAs(*ana), "Ana");
    eve = Start("Eve", "ANA");
    EXPECT_EQ(SignedInAs(*eve), "Eva") << eve->process->errors();
    EXPECT_NE(eve->process->errors().find("xalvor: the game network refused the alias ANA ("), std::string::npos)
        << eve->process->errors();
    EXPECT_EQ(Kept("Eve"), "Eva");
}

// A known key whose alias file is gone signs in under another alias, typed in the panel (in
// the game's language) or given in XALVOR_PLAYER: the service renames its player and says from
// what, and the game says it on stderr and to the player in an alert, then keeps the new alias.
TEST_F(KeptAlias, ARenameOfAPlayerWhoseAliasFileIsGoneIsSaid) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    const struct {
        const char* folder;
        const char* renamed;
        bool panel;  // typed in the panel, else given in XALVOR_PLAYER
        const char* lang;
        const char* alert;
    } cases[] = {
        {"Ana", "Bea", true, "fr-FR", "Votre nom sur le réseau de jeu était Ana ; c'est désormais Bea."},
        {"Cy", "Dan", false, "en-US", "You were known as Cy; you are now Dan."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        auto g = Start(c.folder, c.folder);
        ASSERT_EQ(SignedInAs(*g), c.folder) << g->process->errors();
        Quit(g);
        fs::remove(dir_ / c.folder / "player.alias");

        lang_ = c.lang;
        g = Start(c.folder, c.panel ? "" : c.renamed);
        if (c.panel) {
            const auto d = g->dump();
            ASSERT_FALSE(d.is_null());
            ASSERT_TRUE(ShowsPanel(d)) << "no kept alias: the panel asks";
            g->name = c.renamed;
            SignIn(*g);
        }
        g->send("await alert Online 30");
        const auto d = g->dump();
        ASSERT_FALSE(d.is_null());
        EXPECT_EQ(d["alert"].value("message", ""), c.alert) << d["alert"];
        EXPECT_NE(g->process->errors().find(std::string("xalvor: the game network now knows this player as ") +
                                            c.renamed + ", no longer as " + c.folder + "\n"),
                  std::string::npos)
            << g->process->errors();
        EXPECT_EQ(Kept(c.folder), c.renamed);
        g->send("alert 0");
        Quit(g);
    }
}

// A kept alias with a no-break or an ideographic space at its end (or other white space around
// it) is sent without it: the service signs the player in under the name, and no panel asks.
TEST_F(KeptAlias, AKeptAliasWithWhiteSpaceOfAnyWidthAroundItSignsInWithoutIt) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    const struct {
        const char* folder;
        const char* file;
        const char* alias;
    } cases[] = {
        {"Mia", "Mia\u00a0\n", "Mia"},
        {"Lou", "Lou\u3000", "Lou"},
        {"Ugo", "\u2003Ugo\u00a0Bo\u202f\r\n", "Ugo\u00a0Bo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directories(dir_ / c.folder);
        std::ofstream(dir_ / c.folder / "player.alias") << c.file;
        auto g = Start(c.folder);
        EXPECT_EQ(SignedInAs(*g), c.alias) << g->process->errors();
        const auto d = g->dump();
        ASSERT_FALSE(d.is_null());
        EXPECT_FALSE(ShowsPanel(d));
    }
    EXPECT_EQ(service_->errors().find("white space"), std::string::npos) << service_->errors();
}

}  // namespace
