// The real program at start, run as a process: one game per data folder, a data folder it
// cannot use, and a key file that is a FIFO. Each refusal is one line and exit status 1, at
// once, before any window is opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "network/Processes.h"
#include "support/FifoGuard.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "bin/xalvor";  // tests run in the build folder
constexpr double kPromptly = 10;             // seconds a refusal may take at most, under load

class StartRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kGame)) GTEST_SKIP() << kGame << " not built";
        std::string pattern = (fs::temp_directory_path() / "xalvor-start-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts the game with `args`; a windowed one that got past its checks would close after
    // its first frame (and be killed at the end of the test if it did not).
    std::unique_ptr<proctest::Child> start(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), kGame);
        env.insert(env.begin(), {"XALVOR_EXIT_AFTER_FIRST_FRAME=1", "XALVOR_NETWORK="});  // `env` wins
        return std::make_unique<proctest::Child>(args, env, (dir_ / ("err" + std::to_string(++runs_))).string());
    }

    // Runs the game to its end; its exit status and what it said.
    std::pair<int, std::string> refusal(std::vector<std::string> args, std::vector<std::string> env = {}) {
        auto game = start(std::move(args), std::move(env));
        game->closeInput();
        const int status = game->exitStatus(kPromptly);
        return {status, game->errors()};
    }

    fs::path dir_;
    int runs_ = 0;
};

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(StartRefusal, ASecondGameOnOneDataFolderIsRefused) {
    const std::string data = (dir_ / "data").string();
    auto first = start({"--headless", "--data", data});
    first->send("dump");
    ASSERT_TRUE(first->line(kPromptly)) << first->errors();  // it runs, and holds the folder

    for (const std::vector<std::string>& second :
         {std::vector<std::string>{"--headless", "--data", data}, std::vector<std::string>{"--data", data}}) {
        SCOPED_TRACE(second.front());
        const auto [status, said] = refusal(second);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_NE(said.find("the data folder " + data + " is in use by another Xalvor game"), std::string::npos) << said;
    }

    first->send("quit");
    EXPECT_EQ(first->exitStatus(kPromptly), 0);
    const auto [status, said] = refusal({"--headless", "--data", data});  // free again
    EXPECT_EQ(status, 0) << said;
}

TEST_F(StartRefusal, ADataFolderThatCannotBeUsedIsOneLine) {
    std::ofstream(dir_ / "file") << "not a folder";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string said;
    } cases[] = {
        {"under a file", {"--headless", "--data", (dir_ / "file" / "data").string()}, {},
         "the data folder " + (dir_ / "file" / "data").string() + " cannot be used"},
        {"a file", {"--data", (dir_ / "file").string()}, {}, "the data folder " + (dir_ / "file").string() + " cannot be used"},
        {"no HOME nor XDG_DATA_HOME", {}, {"HOME=", "XDG_DATA_HOME="}, "no data folder: HOME and XDG_DATA_HOME are unset"},
        {"no HOME nor XDG_DATA_HOME, reminding", {"--remind"}, {"HOME=", "XDG_DATA_HOME="},
         "no data folder: HOME and XDG_DATA_HOME are unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [status, said] = refusal(c.args, c.env);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_EQ(said.rfind("xalvor: " + c.said, 0), 0u) << said;
        EXPECT_NE(said.find("--data DIR"), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "xalvor-data"));
}

// With the game network configured, a headless start reads the key: a FIFO there is refused
// at once, not waited on, and the game runs on without the network.
TEST_F(StartRefusal, AKeyFileThatIsAFifoIsRefusedAtOnce) {
    const fs::path data = dir_ / "data";
    fs::create_directory(data);
    testsupport::FifoGuard fifo((data / "player.key").string());
    ASSERT_TRUE(fifo.ok());
    auto game = start({"--headless", "--data", data.string()}, {"XALVOR_NETWORK=127.0.0.1:9"});
    game->send("quit");
    EXPECT_EQ(game->exitStatus(kPromptly), 0);
    EXPECT_FALSE(fifo.released()) << "the FIFO was waited on";
    const std::string said = game->errors();
    EXPECT_EQ(lines(said), 1u) << said;
    EXPECT_NE(said.find("player.key is not a regular file"), std::string::npos) << said;
}

}  // namespace
