// The program's options as a player types them: the help's scene names and --lang on a data
// folder that already has its database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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

// Runs the program with `args` (through the shell), `script` on its input.
ProgramRun run(const std::string& args, const std::string& script = "") {
    const std::string command = "printf '" + script + "' | " + kProgram + " " + args + " 2>/dev/null";
    ProgramRun r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class ProgramOptions : public ::testing::Test {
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
    int menuLanguage(const std::string& options) {
        const ProgramRun r = run("--headless --data " + data_ + " " + options, "frames 1\\ndump\\nquit\\n");
        EXPECT_EQ(r.status, 0) << options;
        const auto dump = nlohmann::json::parse(r.out, nullptr, false);
        return dump.is_object() ? dump["fields"].value("Langage", -1) : -1;
    }
    std::string data_;
};

// Every name the help gives is one --scene takes, and the game's scenes are among them.
TEST_F(ProgramOptions, TheHelpListsTheNamesSceneTakes) {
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

TEST_F(ProgramOptions, LangAppliesToTheRunOnceTheDatabaseExists) {
    EXPECT_EQ(menuLanguage("--lang en"), 1);  // the first start stores English
    EXPECT_EQ(menuLanguage("--lang fr"), 0);
    EXPECT_EQ(menuLanguage("--lang de-DE,fr"), 4);
    EXPECT_EQ(menuLanguage(""), 1);  // the stored language is still the player's
}

}  // namespace
