// The program as a player starts it: the help's scene names, --lang on a data folder that
// already has its database, and the files a start tidies and writes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
constexpr const char* kProgram = "bin/xalvor";  // tests run in the build folder

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the program with `args` (through the shell, after `shell`), `script` on its input.
ProgramRun run(const std::string& args, const std::string& script = "", const std::string& shell = "true") {
    const std::string command = shell + "; printf '" + script + "' | " + kProgram + " " + args + " 2>/dev/null";
    ProgramRun r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "bin/xalvor not built";
        std::string pattern = (fs::temp_directory_path() / "xalvor-options-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        data_ = pattern;
    }
    void TearDown() override {
        if (!data_.empty()) fs::remove_all(data_);
    }
    // The menu's language after one frame of a headless run on the test's data folder.
    int menuLanguage(const std::string& options, const std::string& shell = "true") {
        const ProgramRun r = run("--headless --data " + data_ + " " + options, "frames 1\\ndump\\nquit\\n", shell);
        EXPECT_EQ(r.status, 0) << options;
        const auto dump = nlohmann::json::parse(r.out, nullptr, false);
        return dump.is_object() ? dump["fields"].value("Langage", -1) : -1;
    }
    std::string data_;
};

// Every name the help gives is one --scene takes, and the game's scenes are among them.
TEST_F(ProgramStart, TheHelpListsTheNamesSceneTakes) {
    const ProgramRun help = run("--help");
    ASSERT_EQ(help.status, 0);
    const std::string heading = "scenes (--scene NAME):\n";
    const auto at = help.out.find(heading);
    ASSERT_NE(at, std::string::npos) << help.out;
    std::istringstream line(help.out.substr(at + heading.size(), help.out.find('\n', at + heading.size()) - at - heading.size()));
    std::vector<std::string> names;
    for (std::string name; line >> name;) names.push_back(name);
    for (const char* game : {"Menu", "Jeu", "JeuDouble", "JeuOnline"})
        EXPECT_NE(std::find(names.begin(), names.end(), game), names.end()) << game;
    for (const auto& name : names)
        EXPECT_EQ(run("--headless --data " + data_ + " --scene " + name, "quit\\n").status, 0) << name;
}

// --lang is for the run only, also on the folder's first start, which stores the system's.
TEST_F(ProgramStart, LangAppliesToTheRunOnly) {
    const std::string french = "export LANGUAGE=fr_FR";
    EXPECT_EQ(menuLanguage("--lang en", french), 1);
    EXPECT_EQ(menuLanguage("", "export LANGUAGE=de"), 0);  // the first start stored French
    EXPECT_EQ(menuLanguage("--lang de-DE,fr", french), 4);
    EXPECT_EQ(menuLanguage("", french), 0);
}

// --player-id prints the id of the folder's key, without ever making one.
TEST_F(ProgramStart, PlayerIdComesFromTheFoldersKey) {
    const std::string args = "--player-id --data " + data_;
    EXPECT_EQ(run(args).status, 1);
    EXPECT_FALSE(fs::exists(fs::path(data_) / "player.key"));
    std::FILE* f = std::fopen((fs::path(data_) / "player.key").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789abcdef0123456789abcdef", f);
    std::fclose(f);
    fs::permissions(fs::path(data_) / "player.key", fs::perms::owner_read | fs::perms::owner_write);
    const ProgramRun id = run(args);
    EXPECT_EQ(id.status, 0);
    EXPECT_EQ(id.out, "pfb7970219e26d1f4\n");  // the service's id for this key
}

// Copies of the game's files left by a run killed while saving go at the next start, and
// the schedule the start writes follows the umask. A copy that may still be being written,
// and files that only look like copies (the player's own, or with another tail), stay.
TEST_F(ProgramStart, AStartClearsOnlyStaleCopiesOfItsOwnFilesAndFollowsTheUmask) {
    struct Case {
        const char* name;
        bool stale;
        bool goes;
    } cases[] = {
        {"notifications.json.tmpAb3xYz", true, true},
        {"desktop-problems-said.tmp9Zz0aA", true, true},
        {"player.key.tmpZZ9zz9", true, true},
        {"player.alias.tmpq1W2e3", true, true},
        {"held-reports.json.tmpQ1w2E3", true, true},
        {"sign-in.declined.tmpabcdef", true, true},
        {"PhotoMe.png.tmp000aaa", true, true},
        {"PhotoAdversaire.png.tmpXYZxyz", true, true},
        {"PhotoMe.png.tmpNow123", false, false},  // a save in progress
        {"my-notes.txt.tmpAbC123", true, false},
        {"thesis.odt.tmpQwErTy", true, false},
        {"backup.tmpZZZZZZ", true, false},
        {"photo.jpg.tmpAbC12-", true, false},
        {"PhotoMe.png.tmpAbC12-", true, false},
        {"PhotoMe.png.tmpAbC1234", true, false},
        {"PhotoMe.pngxtmpAbC123", true, false},
        {"notes.txt", true, false},
    };
    for (const Case& c : cases) {
        std::FILE* f = std::fopen((fs::path(data_) / c.name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        if (c.stale) fs::last_write_time(fs::path(data_) / c.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    EXPECT_EQ(run("--headless --data " + data_, "quit\\n", "umask 077").status, 0);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::path(data_) / c.name), !c.goes) << c.name;
    EXPECT_EQ(fs::status(fs::path(data_) / "notifications.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// --size lays the game out for that run's view, on a folder made at another size too; the
// folder keeps the usual size; a size the layout cannot take is refused with one line.
TEST_F(ProgramStart, SizeLaysOutThatRunAndSizesTheLayoutCannotTakeAreRefused) {
    auto laidOut = [&](const std::string& options) {
        const ProgramRun r = run("--headless --data " + data_ + " " + options, "dump\\nquit\\n");
        EXPECT_EQ(r.status, 0) << options;
        const auto dump = nlohmann::json::parse(r.out, nullptr, false);
        if (!dump.is_object()) return std::pair(-1, -1);
        return std::pair(dump["fields"].value("Largeur", -1), dump["fields"].value("Longueur", -1));
    };
    EXPECT_EQ(laidOut("--size 768x1024"), std::pair(768, 1024)) << "a first start";
    EXPECT_EQ(laidOut(""), std::pair(375, 667)) << "the folder keeps the usual size";
    EXPECT_EQ(laidOut("--size 320x480"), std::pair(320, 480)) << "a folder made at another size";

    for (const char* size : {"1024x768", "400x400", "300x500", "375x900"}) {
        SCOPED_TRACE(size);
        const std::string command = std::string(kProgram) + " --headless --data " + data_ + " --size " + size + " </dev/null 2>&1";
        std::FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string said;
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) said.append(buf, n);
        const int status = ::pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind(std::string("xalvor: --size ") + size + ": ", 0), 0u) << said;
    }
}

}  // namespace
