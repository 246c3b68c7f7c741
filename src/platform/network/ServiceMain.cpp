// xalvor-network: runs the stand-in game network on 127.0.0.1 for the game windows of this
// machine, until interrupted.
//
//   xalvor-network [--port N] [--state FILE | --memory]
//
// Leaderboards and achievements are kept in FILE (default: network.json in the game's data
// folder) unless --memory is given.

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/network/Service.h"
#include "net/Wire.h"
#include "platform/system/DataFolder.h"

namespace {
int usage() {
    std::cerr << "usage: xalvor-network [--port N] [--state FILE | --memory]\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    platform::network::Service::Options options;
    options.port = net::kDefaultPort;
    bool memory = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            auto port = net::parseAddress(argv[++i]);
            if (!port) return usage();
            options.port = *port;
        } else if (arg == "--state" && i + 1 < argc) {
            options.stateFile = argv[++i];
        } else if (arg == "--memory") {
            memory = true;
        } else {
            return usage();
        }
    }
    if (!memory && options.stateFile.empty()) {
        options.stateFile = platform::dataFile("network.json");
    }
    if (memory) options.stateFile.clear();

    // Block the stop signals before the service thread starts, then wait for one here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    platform::network::Service service(options);
    std::string error;
    if (!service.start(error)) {
        std::cerr << "xalvor-network: " << error << '\n';
        return 1;
    }
    std::cout << "xalvor-network: serving on 127.0.0.1:" << service.port()
              << (options.stateFile.empty() ? std::string(" (scores in memory)")
                                            : " (scores in " + options.stateFile + ")")
              << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.stop();
    return 0;
}
