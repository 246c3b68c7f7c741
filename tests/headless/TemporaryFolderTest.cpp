// A headless run without --data works in a temporary folder of its own: gone when the run
// ends, also when a signal ends it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "network/Processes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "bin/xalvor";  // tests run in the build folder

TEST(TemporaryFolder, GoesWithTheRunWhateverEndsIt) {
    if (!fs::exists(kGame)) GTEST_SKIP() << kGame << " not built";
    std::string pattern = (fs::temp_directory_path() / "xalvor-tmp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path tmp = pattern;
    for (const int signal : {0, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        proctest::Child game({kGame, "--headless"}, {"TMPDIR=" + tmp.string(), "XALVOR_NETWORK="},
                             (tmp.parent_path() / (tmp.filename().string() + ".err")).string());
        game.send("dump");
        ASSERT_TRUE(game.line(20)) << game.errors();
        ASSERT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
        if (signal == 0) {
            game.send("quit");
        } else {
            ::kill(game.pid(), signal);
        }
        game.exitStatus(20);
        EXPECT_FALSE(game.running());
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 0);
    }
    fs::remove_all(tmp);
    fs::remove(tmp.parent_path() / (tmp.filename().string() + ".err"));
}

}  // namespace
