// The program as a user meets it: its --version and --help, and an install into a
// temporary prefix with the desktop entry, the icon, the service's systemd unit and the assets
// the program finds there.
#include "install/ShellFixture.h"
#include "platform/core/Resources.h"
#include "platform/system/DataFolder.h"
#include "platform/system/LocalNotifications.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

using installtest::slurp;

class InstallTest : public installtest::ShellTest {};

TEST_F(InstallTest, VersionComesFromTheProject) {
    const Outcome r = run(q(XALVOR_PROGRAM) + " --version");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("xalvor ") + XALVOR_VERSION + "\n");
}

TEST_F(InstallTest, HelpListsEveryOptionAndEveryEnvironmentVariableTheGameReads) {
    const Outcome r = run(q(XALVOR_PROGRAM) + " --help");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* option : {"--headless", "--data", "--size", "--lang", "--scene", "--seed", "--script", "--remind",
                               "--version", "--help"})
        EXPECT_NE(r.out.find(std::string("\n  ") + option), std::string::npos) << option << " is not described";

    // Every variable read in the sources; PATH only passes through to programs, and
    // JOURNAL_STREAM is the service's (its own --help describes it).
    const std::regex read(R"re(\b(?:getenv|env|envFlag)\("([A-Z][A-Z0-9_]*)"\))re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(XALVOR_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = slurp(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), read), end; it != end; ++it) names.insert((*it)[1]);
    }
    for (const char* passThrough : {"PATH", "JOURNAL_STREAM"}) names.erase(passThrough);
    EXPECT_GE(names.size(), 8u);
    for (const auto& name : names) EXPECT_NE(r.out.find(name), std::string::npos) << name << " is not in --help";

    const Outcome bad = run(q(XALVOR_PROGRAM) + " --frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("--help"), std::string::npos) << bad.err;
}

TEST_F(InstallTest, InstallsProgramsAssetsIconAndDesktopEntryWhereTheDesktopLooks) {
    const fs::path prefix = root_ / "prefix";
    const Outcome install = run(q(XALVOR_CMAKE) + " --install " + q(XALVOR_BUILD_DIR) + " --prefix " + q(prefix));
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    for (const char* program : {"bin/xalvor", "bin/xalvor-network"})
        EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program;
    EXPECT_TRUE(fs::exists(prefix / "share/games/xalvor/assets/manifest.txt"));
    // A per-user install (--prefix ~/.local) shares nothing with the player's data folder,
    // ~/.local/share/xalvor: deleting that folder to start afresh loses no installed file.
    EXPECT_FALSE(fs::exists(prefix / "share/xalvor"));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string edge = std::to_string(size);
        const fs::path icon = prefix / "share/icons/hicolor" / (edge + "x" + edge) / "apps/xalvor.png";
        int w = 0, h = 0;
        ASSERT_TRUE(platform::Resources::readImageSize(icon.string(), w, h)) << icon;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
    }

    const fs::path entry = prefix / "share/applications/xalvor.desktop";
    const std::string text = slurp(entry);
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=xalvor\n", "\nIcon=xalvor\n",
                             "\nCategories=Game;BoardGame;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    if (run("command -v desktop-file-validate").status == 0) {
        const Outcome valid = run("desktop-file-validate " + q(entry));
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "");
    }

    // The service's unit, where systemd looks under the prefix, runs the program installed there.
    const fs::path unit = prefix / "lib/systemd/system/xalvor-network.service";
    const std::string unitText = slurp(unit);
    EXPECT_NE(unitText.find("\nExecStart=" + (prefix / "bin/xalvor-network").string() + " --data %S/xalvor-network\n"),
              std::string::npos) << unitText;
    if (run("command -v systemd-analyze").status == 0) {
        const Outcome valid = run("systemd-analyze verify " + q(unit));
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    }

    // The installed program runs from anywhere and finds its own assets.
    const Outcome version = run(q(prefix / "bin/xalvor") + " --version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("xalvor ") + XALVOR_VERSION + "\n");
    const Outcome game = run("cd " + q(root_) + " && printf 'frames 1\\ndump\\n' | env -u XALVOR_ASSETS " +
                         q(prefix / "bin/xalvor") + " --headless --data " + q(root_ / "data"));
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_EQ(game.err.find("not found"), std::string::npos) << game.err;
    EXPECT_NE(game.out.find("\"scene\":\"Menu\""), std::string::npos) << game.out.substr(0, 200);
}

// A program copied away from its assets, or pointed at a folder that is not there, says so
// in one line (which folder, and how to name the right one), not once for every picture and
// sound, and plays on without them.
TEST_F(InstallTest, AProgramWithoutItsAssetsSaysSoOnceAndPlaysOn) {
    fs::create_directories(root_ / "bin");
    fs::copy_file(XALVOR_PROGRAM, root_ / "bin/xalvor");
    const struct {
        const char* name;
        std::string assets;  // XALVOR_ASSETS, unset when empty
        std::string says;
    } cases[] = {
        {"moved", "", "no assets folder found (looked for " + (root_ / "share/games/xalvor/assets").string()},
        {"named wrong", (root_ / "nowhere").string(),
         "the assets folder \"" + (root_ / "nowhere").string() + "\" (XALVOR_ASSETS) is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string env = c.assets.empty() ? "env -u XALVOR_ASSETS" : "env XALVOR_ASSETS=" + q(c.assets);
        const Outcome game = run("cd " + q(root_) + " && printf 'frames 1\\ndump\\n' | " + env + " " +
                                 q(root_ / "bin/xalvor") + " --headless --data " + q(root_ / "data"));
        EXPECT_EQ(game.status, 0) << game.err;
        EXPECT_EQ(std::count(game.err.begin(), game.err.end(), '\n'), 1) << game.err;
        EXPECT_EQ(game.err.find("xalvor: " + c.says), 0u) << game.err;
        EXPECT_NE(game.err.find("set XALVOR_ASSETS to the folder of the game's pictures and sounds"), std::string::npos)
            << game.err;
        EXPECT_NE(game.out.find("\"scene\":\"Menu\""), std::string::npos) << game.out.substr(0, 200);
    }
}

TEST_F(InstallTest, RemindShowsTheScheduledReminderOnTheSessionBus) {
    fs::create_directories(root_ / "bus");
    testsupport::PrivateBus bus(root_ / "bus");
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    ASSERT_TRUE(bus.serveDesktop());
    platform::setDataFolder((root_ / "data").string());
    ASSERT_TRUE(platform::LocalNotifications::schedule(
        {1e9, "Une partie ?", platform::LocalNotification::Repeat::Day, 1, "default"}));
    platform::setDataFolder("");

    const Outcome r = run("DBUS_SESSION_BUS_ADDRESS=" + q(bus.address()) + " " + q(XALVOR_PROGRAM) +
                          " --remind --data " + q(root_ / "data"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const auto notices = bus.notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].body, "Une partie ?");
    const auto badges = bus.badges(1);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0].count, 1);
}

}  // namespace
