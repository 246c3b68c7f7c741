#pragma once
// The game network's service: listens for the game's clients, signs players in with their
// keys, pairs them into two-player matches, relays match data, and keeps players,
// leaderboards and achievements in DIR/network.db. One event-loop thread serves every
// connection; one storage thread does the database work.

#include <cstdint>
#include <memory>
#include <string>

#include "server/Options.h"

namespace server {

/// The service, started in-process (tests, benchmarks) or by the xalvor-network program.
class Service {
public:
    explicit Service(Options options);
    /// Stops the service if it runs.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    /// Opens the database (importing the old network.json once), binds the address and starts
    /// serving; false with `error` set when it cannot (then nothing keeps running).
    bool start(std::string& error);
    /// Closes every connection and stops. Safe to call twice, and from any thread but the
    /// service's own.
    void stop();
    /// Asks the service to stop and returns at once; safe from any thread, the service's own
    /// (a log callback) included. wait() waits for the stop.
    void requestStop();
    /// Blocks until the service has stopped (by stop() or after its idle time-out).
    void wait();
    /// The port served (valid after a successful start).
    std::uint16_t port() const;
    /// The address served, as HOST:PORT (valid after a successful start).
    std::string address() const;

    /// What a service holds now (for tests and benchmarks).
    struct Stats {
        std::size_t connections = 0, signedIn = 0, buffered = 0, peakBuffered = 0;
    };
    /// Reads the figures on the service's own thread; zeros when it is not running.
    Stats stats();

private:
    struct Impl;
    Options options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
