#pragma once
// The stand-in game network's service: a small server on the loopback interface that signs
// players in, pairs them into two-player matches (at random or by invitation), relays match
// data between the players of a match, tells them when one leaves, and keeps leaderboards and
// achievements (in memory, or in a JSON file that survives restarts).

#include <cstdint>
#include <memory>
#include <string>

namespace platform::network {

/// The service, run on a thread of its own (start/stop). Everything it holds is touched only
/// by that thread.
class Service {
public:
    struct Options {
        /// TCP port on 127.0.0.1; 0 takes any free port (see port()).
        std::uint16_t port = 0;
        /// JSON file keeping leaderboards and achievements; "" keeps them in memory only.
        std::string stateFile;
    };

    explicit Service(Options options);
    /// Stops the service if it runs.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    /// Binds the port and starts serving; false with `error` set when it cannot.
    bool start(std::string& error);
    /// Closes every connection and stops serving. Safe to call twice.
    void stop();
    /// The port served (valid after a successful start).
    std::uint16_t port() const { return port_; }

private:
    struct State;
    Options options_;
    std::uint16_t port_ = 0;
    std::unique_ptr<State> state_;
};

}  // namespace platform::network
