// The real program at start, run as a process: one game per data folder, a data folder it
// cannot use, and a key file that is a FIFO. Each refusal is one line and exit status 1, at
// once, before any window is opened.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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
        // A video driver chosen by hand passes the display check, so that a windowed start
        // reaches the data folder's own checks without a display.
        env.insert(env.begin(), {"XALVOR_EXIT_AFTER_FIRST_FRAME=1", "XALVOR_NETWORK=", "SDL_VIDEODRIVER=dummy"});  // `env` wins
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

// A display number no server of this machine uses, for the silent listeners below.
int silentDisplayNumber() { return 40000 + static_cast<int>(::getpid() % 10000); }

// The abstract socket name an X server of display `number` listens on.
std::string abstractX11Socket(int number) { return std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number); }

// A unix socket (abstract when its name starts with a NUL) that accepts connections and never
// answers them.
class SilentListener {
public:
    explicit SilentListener(const std::string& name) : name_(name) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fd_ < 0 || name.size() >= sizeof addr.sun_path) return;
        std::memcpy(addr.sun_path, name.data(), name.size());
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd_, 8) == 0;
    }
    ~SilentListener() {
        for (int c : accepted_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty() && name_[0] != '\0') ::unlink(name_.c_str());
    }
    bool ok() const { return ok_; }
    // Takes the next connection, waiting up to `seconds`; the connection stays open,
    // unanswered, unless `answer` (one byte back, as a server that is there would).
    bool accepted(double seconds, bool answer = false) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return false;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return false;
        accepted_.push_back(c);
        return !answer || ::send(c, "\0", 1, MSG_NOSIGNAL) == 1;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool ok_ = false;
    std::vector<int> accepted_;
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
    fs::create_directory(dir_ / "linked");
    fs::create_symlink(dir_ / "file", dir_ / "linked" / "game.lock");
    fs::create_directory(dir_ / "read-only");
    fs::permissions(dir_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes in a read-only folder all the same
    // A folder nobody may make a folder in, for the temporary data folder.
    const std::string unwritable = root ? "/proc" : (dir_ / "read-only").string();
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
        {"a lock that is a symbolic link", {"--headless", "--data", (dir_ / "linked").string()}, {},
         "the data folder " + (dir_ / "linked").string() + " cannot be used (" + (dir_ / "linked" / "game.lock").string() +
             " is a symbolic link; remove it)"},
        {"no temporary folder", {"--headless"}, {"TMPDIR=" + unwritable},
         "cannot make a temporary data folder in " + unwritable + " ("},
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
    EXPECT_EQ(fs::file_size(dir_ / "file"), std::string("not a folder").size());  // the lock's target
    EXPECT_TRUE(fs::is_empty(dir_ / "read-only"));
}

// A command line the game cannot read is one line, the hint to the help included.
TEST_F(StartRefusal, AnOptionThatCannotBeReadIsOneLine) {
    for (const char* size : {"12", "axb", "0x0", "375x"}) {
        SCOPED_TRACE(size);
        const auto [status, said] = refusal({"--headless", "--size", size});
        EXPECT_EQ(status, 2);
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_EQ(said.rfind("xalvor: --size wants WIDTHxHEIGHT", 0), 0u) << said;
        EXPECT_NE(said.find("xalvor --help"), std::string::npos) << said;
    }
}

// A display that accepts connections and never answers (a stopped server, a dead tunnel)
// is given up after a few seconds with one line, also when the video driver names its kind;
// nothing is made in the data folder.
TEST_F(StartRefusal, ADisplayThatNeverAnswersIsOneLineAndLeavesNoDataFolder) {
    SilentListener x11(abstractX11Socket(silentDisplayNumber()));
    SilentListener wayland((dir_ / "wayland-silent").string());
    ASSERT_TRUE(x11.ok() && wayland.ok());
    const std::string silentX11 = "DISPLAY=:" + std::to_string(silentDisplayNumber());
    const std::string silentWayland = "WAYLAND_DISPLAY=" + (dir_ / "wayland-silent").string();
    struct Case {
        const char* name;
        std::vector<std::string> env;
    } cases[] = {
        {"X11", {silentX11, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
        {"Wayland", {"DISPLAY=", silentWayland, "SDL_VIDEODRIVER="}},
        {"neither set", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
        {"X11 by hand", {silentX11, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}},
        {"Wayland by hand", {"DISPLAY=", silentWayland, "SDL_VIDEODRIVER=wayland"}},
    };
    // All at once: each waits out the same few seconds.
    std::vector<std::unique_ptr<proctest::Child>> games;
    for (const auto& c : cases) {
        games.push_back(start({"--data", (dir_ / c.name).string()}, c.env));
        games.back()->closeInput();
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(games[i]->exitStatus(kPromptly), 1);
        const std::string said = games[i]->errors();
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_NE(said.find("xalvor --headless"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir_ / cases[i].name));
    }
}

// A display that cannot be reached at all is refused by the game's own line before anything is
// made: no data folder, no lock, no line of the window system's libraries.
TEST_F(StartRefusal, AnUnreachableDisplayIsRefusedBeforeAnythingIsMade) {
    // No listener: a display number past 59535 has no TCP port (6000 + N), so a test service that
    // happens to listen on an ephemeral port cannot answer it.
    const std::string nobody = "DISPLAY=:" + std::to_string(60000 + ::getpid() % 5000);
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string says;
    } cases[] = {
        {"not a name", {"DISPLAY=::::x", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "DISPLAY=::::x is not a display name"},
        {"a very long name", {"DISPLAY=" + std::string(100000, 'x'), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "... is not a display name"},
        {"X11 by hand, nothing there", {nobody, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, "no window system answers"},
        {"X11 by hand, none named", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, "DISPLAY is not set"},
        {"Wayland without XDG_RUNTIME_DIR", {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR"},
         "XDG_RUNTIME_DIR is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir_ / "data";
        const auto [status, said] = refusal({"--data", data.string()}, c.env);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_EQ(said.rfind("xalvor: cannot open a display (", 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_LT(said.size(), 300u);
        EXPECT_FALSE(fs::exists(data)) << "made before a display answered";
    }
}

// SIGINT and SIGTERM end a start that waits on the display: on the game's own check, or
// later, inside the window system's connection, when the display fell silent after the check.
TEST_F(StartRefusal, ASignalEndsAStartThatWaitsOnTheDisplay) {
    const int number = silentDisplayNumber();
    SilentListener x11(abstractX11Socket(number));
    ASSERT_TRUE(x11.ok());
    for (const int answered : {0, 1}) {
        for (const int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::to_string(answered) + " answered, signal " + std::to_string(sig));
            auto game = start({"--data", (dir_ / "data").string()},
                              {"DISPLAY=:" + std::to_string(number), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
            for (int i = 0; i < answered; ++i) ASSERT_TRUE(x11.accepted(kPromptly, true)) << game->errors();
            ASSERT_TRUE(x11.accepted(kPromptly)) << game->errors();  // it is waiting on the display now
            ::kill(game->pid(), sig);
            EXPECT_EQ(game->signalled(kPromptly), sig) << game->errors();
        }
    }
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
