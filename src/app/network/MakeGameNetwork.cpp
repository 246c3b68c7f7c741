// The choice of game network for a run: the one the player named, else the service on this
// machine (started by the game when none answers), else none.

#include <iostream>
#include <string>
#include <vector>

#include "app/words/ConnectionErrors.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/network/ServiceLauncher.h"
#include "app/network/SignInStatus.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"

namespace app {

namespace {
// The embedded service ends by itself after this long without a client.
constexpr int kIdleExitSeconds = 300;
}  // namespace

NetworkOptions embeddedService(std::uint16_t port, int idleExitSeconds) {
    NetworkOptions options;
    options.embedded = true;
    // The service on this machine is the user's, whichever game starts it: its data goes in the
    // user's default folder (the game's own when there is none, without HOME).
    std::string folder = platform::defaultDataFolder();
    if (folder.empty()) folder = platform::dataFolderPath();
    const std::vector<std::string> args{"--listen", "127.0.0.1:" + std::to_string(port), "--data", folder,
                                        "--idle-exit", std::to_string(idleExitSeconds)};
    options.startService = [args](std::string& why) {
        return startDetached(serviceProgram(), args, why);
    };
    return options;
}

std::unique_ptr<GameNetwork> makeGameNetwork(platform::View& view, bool headless) {
    namespace net = platform::network;
    // Without a network the reason is said once here, and shown under the menu's alert in the
    // language the game shows then (its settings are not read yet).
    auto off = [](const std::string& why, NetworkOff said) {
        std::cerr << "xalvor: " << why << "; the game network is off\n";
        setNotSignedInReason([said](int langage) { return std::string(networkOffReason(langage, said)); });
        return std::make_unique<UnavailableGameNetwork>();
    };
    std::string error;
    setNotSignedInReason("");
    auto where = net::endpointFromEnvironment(error);
    if (!error.empty()) return off(error, NetworkOff::BadAddress);
    NetworkOptions options;
    if (where) {
        options.configured = true;
    } else {
        if (headless) return std::make_unique<UnavailableGameNetwork>();
        where = net::Endpoint{};  // this machine, the default port
        options = embeddedService(where->port, kIdleExitSeconds);
    }
    auto me = net::localIdentity(platform::dataFolder(), error);
    if (!me) return off(error, NetworkOff::NoKey);
    options.recipient = net::inviteRecipient();
    auto client = std::make_unique<net::Client>();
    client->setLinkWatch(net::linkWatchFromEnvironment());
    auto network = std::make_unique<NetworkGameNetwork>(std::move(client), *where,
                                                        std::move(*me), &view, std::move(options));
    NetworkGameNetwork* raw = network.get();
    view.setEventHook([raw](platform::View&) { raw->poll(); });
    return network;
}

}  // namespace app
