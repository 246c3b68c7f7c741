#pragma once
// A scripted game-network service for the client's tests: a loopback acceptor (plain or TLS)
// on its own thread that greets with a welcome (or not), sends the lines a test gives it, and
// answers requests through a responder (honest answers by default). It records every request.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nettest {

/// A loopback service that follows a script.
class ScriptedService {
public:
    /// How the service behaves.
    struct Options {
        bool welcome = true;   ///< greet each connection with a welcome of this protocol
        bool read = true;      ///< read what the client sends (false: a service that is stuck)
        std::string certFile;  ///< TLS when set, with keyFile
        std::string keyFile;
    };
    /// Lines to send back for one request; honest() answers as a real service would.
    using Responder = std::function<std::vector<std::string>(const nlohmann::json& request)>;

    explicit ScriptedService(Options options);
    ScriptedService() : ScriptedService(Options{}) {}
    ~ScriptedService();

    /// The loopback port it listens on.
    std::uint16_t port() const { return port_; }
    /// Sends `text` as is (lines end with '\n') to the client connected now, or to the next
    /// one after its welcome.
    void send(std::string text);
    /// Replaces the responder (call before the client connects).
    void setResponder(Responder responder);
    /// Every request received so far.
    std::vector<nlohmann::json> requests() const;
    /// Connections accepted so far.
    int connections() const { return connections_; }

    /// Honest answers: sign-in as player "me", empty lists, every request acknowledged.
    static std::vector<std::string> honest(const nlohmann::json& request);

private:
    std::uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    struct Impl;
    std::unique_ptr<Impl> impl_;  // last: its thread uses the members above
};

/// A request's reply line: {"ev":"reply","rid":RID,...extra}.
std::string replyTo(const nlohmann::json& request, nlohmann::json extra);

}  // namespace nettest
