#pragma once
// The game network's service in this process, on a free loopback port with its own data
// folder, and signed-in clients of it, for the tests of one process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Crypto.h"
#include "platform/network/Client.h"
#include "server/Service.h"

namespace nettest {

using platform::network::Client;
using platform::network::Endpoint;
using platform::network::Event;

/// Polls `poll` until `done` holds or 30 s pass (a guard against a hang, not a measure of
/// speed); false on time-out.
inline bool pumpUntil(const std::function<void()>& poll, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A fresh folder under the temporary folder; "" when none could be made.
inline std::string makeTempFolder(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

/// A client with the events it has received.
struct Peer {
    std::unique_ptr<Client> client = std::make_unique<Client>();
    std::vector<Event> events;
    std::string id;

    /// Polls until `done` holds (false on time-out).
    bool until(const std::function<bool()>& done) {
        return pumpUntil([&] { client->poll(); }, done);
    }
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        serviceData_ = makeTempFolder("xalvor-service");
        ASSERT_FALSE(serviceData_.empty());
        startService();
    }
    void TearDown() override {
        service_.reset();
        std::filesystem::remove_all(serviceData_);
    }

    /// Starts the service (again on the same port and data folder after stopService()).
    void startService() {
        server::Options options = serviceOptions_;
        options.port = port_;
        options.dataDir = serviceData_;
        service_ = std::make_unique<server::Service>(options);
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        port_ = service_->port();
    }
    /// Stops the service; its clients lose their connection.
    void stopService() {
        service_->stop();
        service_.reset();
    }

    Endpoint endpoint() const {
        Endpoint e;
        e.port = port_;
        return e;
    }

    /// A connected client signed in with a fresh key as `alias`.
    std::unique_ptr<Peer> peer(const std::string& alias) {
        auto p = std::make_unique<Peer>();
        p->client->setEventHandler([raw = p.get()](const Event& e) { raw->events.push_back(e); });
        p->client->connect(endpoint());
        const auto key = net::generateKeyPair();
        int answer = -1;
        p->client->authenticate(*key, alias, "", [&](const platform::network::SignIn& s) {
            answer = s.ok;
            p->id = s.id;
        });
        EXPECT_TRUE(p->until([&] { return answer >= 0; }));
        EXPECT_EQ(answer, 1) << alias;
        return p;
    }

    std::uint16_t port_ = 0;
    server::Options serviceOptions_;  // what startService() starts with (port and folder aside)
    std::string serviceData_;
    std::unique_ptr<server::Service> service_;
};

}  // namespace nettest
