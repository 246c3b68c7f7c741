// The service the game starts itself runs detached: its own session, no terminal output,
// and never a zombie child of the game.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/network/ServiceLauncher.h"

namespace {

TEST(ServiceLauncher, TheProgramRunsInItsOwnSessionOnDevNullAndLeavesNoChild) {
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-spawn-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string out = pattern + "/seen";
    // The shell writes its pid, its session and where its output goes, then renames the file
    // into place so the test never reads half of it.
    const std::string script = "echo $$ $(cut -d' ' -f6 /proc/$$/stat) $(readlink /proc/$$/fd/1) > '" +
                               out + ".tmp' && mv '" + out + ".tmp' '" + out + "'";
    std::string error;
    ASSERT_TRUE(app::startDetached("/bin/sh", {"-c", script}, error)) << error;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // the go-between child is reaped
    EXPECT_EQ(errno, ECHILD);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(out);
    long pid = 0, session = 0;
    std::string output;
    ASSERT_TRUE(in >> pid >> session >> output);
    EXPECT_NE(session, static_cast<long>(::getsid(0)));  // a session of its own
    EXPECT_NE(pid, session);  // and not its leader, so no terminal can become its own
    EXPECT_EQ(output, "/dev/null");
    std::filesystem::remove_all(pattern);
}

TEST(ServiceLauncher, TheServiceIsLookedForNextToTheGameElseOnThePath) {
    const std::string program = app::serviceProgram();
    EXPECT_EQ(std::filesystem::path(program).filename(), "xalvor-network");
}

}  // namespace
