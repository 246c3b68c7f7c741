// With no network configured, the game starts the service on this machine itself when none
// answers, signs in to it, and the service ends by itself once no game is left.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>

#include "NetworkFixture.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/network/ServiceLauncher.h"
#include "platform/system/DataFolder.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// A loopback port nothing listens on now.
std::uint16_t freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

// The pid of the service listening on `port` that the test started, 0 when none runs. It is
// found by its command line, since probing the port would count as a client.
pid_t servicePid(std::uint16_t port) {
    const std::string wanted = std::string("--listen") + '\0' + "127.0.0.1:" + std::to_string(port) + '\0';
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto cmdline = platform::readFile(entry.path() / "cmdline");
        if (cmdline && cmdline->find(wanted) != std::string::npos) return std::stoi(name);
    }
    return 0;
}

// The service keeps its players in the user's default data folder, not in the folder of the
// game (here a --data folder) that started it.
TEST(EmbeddedService, TheGameStartsTheServiceWhenNoneAnswersAndItEndsWhenIdle) {
    if (!fs::exists(app::serviceProgram())) GTEST_SKIP() << "xalvor-network is not built next to the tests";
    const std::string root = makeTempFolder("xalvor-embedded");
    const std::string folder = root + "/game", xdg = root + "/xdg";
    fs::create_directories(folder);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    platform::setDataFolder(folder);
    const std::uint16_t port = freePort();
    ASSERT_EQ(servicePid(port), 0);
    {
        platform::network::Endpoint where;
        where.port = port;
        platform::network::Identity me{*net::generateKeyPair(), "Ana", "", ""};
        app::NetworkGameNetwork game(std::make_unique<Client>(), where, std::move(me), nullptr,
                                     app::embeddedService(port, 1));
        game.authenticateLocalPlayer();
        EXPECT_TRUE(pumpUntil([&] { game.poll(); }, [&] { return game.authenticated(); }));
        EXPECT_FALSE(game.playerId().empty());
        EXPECT_TRUE(fs::exists(xdg + "/xalvor/network.db"));
        EXPECT_FALSE(fs::exists(folder + "/network.db"));
    }
    // No game left: the service goes after its idle time.
    EXPECT_TRUE(pumpUntil([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
                          [&] { return servicePid(port) == 0; }));
    if (const pid_t left = servicePid(port)) ::kill(left, SIGTERM);
    platform::setDataFolder("");
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(root);
}

}  // namespace
