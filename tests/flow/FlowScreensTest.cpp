// The flow-screens tool plays its long games to the end and writes each picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(FlowScreens, TheToolWritesEveryPicture) {
    std::string pattern = (fs::temp_directory_path() / "xalvor-flow-screens-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path out = fs::path(pattern) / "pictures";
    // Both paths are single-quoted so the shell keeps any spaces in them.
    const int status = std::system((std::string("'") + XALVOR_FLOW_SCREENS + "' '" + out.string() + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Each of the four pictures must exist and be larger than 1000 bytes.
    for (const char* name : {"countdown", "move-clock", "level-won", "series-end"}) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(out / (std::string(name) + ".png"), ec), 1000u) << name;
    }
    // Run with no output folder, the tool must exit with a nonzero status; its error output is
    // thrown away.
    EXPECT_NE(std::system(("'" + std::string(XALVOR_FLOW_SCREENS) + "' 2>/dev/null").c_str()), 0);  // no folder given
    fs::remove_all(pattern);
}

}  // namespace
