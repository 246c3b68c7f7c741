// The choice of game network for a run: the one the player named, else the service on this
// machine (started by the game when none answers), else none.

#include <iostream>

#include "app/NetworkGameNetwork.h"
#include "app/ServiceLauncher.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"

namespace app {

namespace {
// The embedded service ends by itself after this long without a client.
constexpr int kIdleExitSeconds = 300;
}  // namespace

std::unique_ptr<GameNetwork> makeGameNetwork(platform::View& view, bool headless) {
    namespace net = platform::network;
    std::string error;
    auto where = net::endpointFromEnvironment(error);
    if (!error.empty()) {
        std::cerr << "xalvor: " << error << "; the game network is off\n";
        return std::make_unique<UnavailableGameNetwork>();
    }
    NetworkOptions options;
    options.configured = where.has_value();
    if (!where) {
        if (headless) return std::make_unique<UnavailableGameNetwork>();
        where = net::Endpoint{};  // this machine, the default port
        options.embedded = true;
        const std::string folder = platform::dataFolder();
        const std::string listen = "127.0.0.1:" + std::to_string(where->port);
        options.startService = [folder, listen](std::string& why) {
            return startDetached(serviceProgram(),
                                 {"--listen", listen, "--data", folder, "--idle-exit",
                                  std::to_string(kIdleExitSeconds)},
                                 why);
        };
    }
    auto me = net::localIdentity(platform::dataFolder(), error);
    if (!me) {
        std::cerr << "xalvor: " << error << "; the game network is off\n";
        return std::make_unique<UnavailableGameNetwork>();
    }
    options.recipient = net::inviteRecipient();
    auto network = std::make_unique<NetworkGameNetwork>(std::make_unique<net::Client>(), *where,
                                                        std::move(*me), &view, std::move(options));
    NetworkGameNetwork* raw = network.get();
    view.setEventHook([raw](platform::View&) { raw->poll(); });
    return network;
}

}  // namespace app
