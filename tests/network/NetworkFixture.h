#pragma once
// A loopback service on a free port, and clients of it, for the tests of one process.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/Client.h"
#include "platform/network/Service.h"

namespace nettest {

using platform::network::Client;
using platform::network::Event;

/// Polls `poll` until `done` holds or 3 s pass; false on time-out.
inline bool pumpUntil(const std::function<void()>& poll, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A client with the events it has received.
struct Peer {
    std::unique_ptr<Client> client = std::make_unique<Client>();
    std::vector<Event> events;

    /// Waits until an event of `kind` has arrived and takes the first one out.
    Event take(Event::Kind kind) {
        Event found;
        const bool ok = pumpUntil([&] { client->poll(); }, [&] {
            for (auto it = events.begin(); it != events.end(); ++it) {
                if (it->kind == kind) {
                    found = *it;
                    events.erase(it);
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(ok) << "no event of kind " << static_cast<int>(kind);
        return found;
    }
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override { startService(); }

    void startService() {
        service_ = std::make_unique<platform::network::Service>(
            platform::network::Service::Options{port_, stateFile_});
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        port_ = service_->port();
    }

    /// A connected client, signed in as `id` (alias `alias`) unless `id` is empty.
    std::unique_ptr<Peer> peer(const std::string& id, const std::string& alias = "",
                               const std::string& photo = "") {
        auto p = std::make_unique<Peer>();
        std::string error;
        EXPECT_TRUE(p->client->connect(port_, error)) << error;
        p->client->setEventHandler([raw = p.get()](const Event& e) { raw->events.push_back(e); });
        if (id.empty()) return p;
        int answer = -1;
        p->client->authenticate(id, alias.empty() ? id : alias, photo,
                                [&](bool ok, const std::string&) { answer = ok; });
        EXPECT_TRUE(pumpUntil([&] { p->client->poll(); }, [&] { return answer >= 0; }));
        EXPECT_EQ(answer, 1) << id;
        return p;
    }

    std::uint16_t port_ = 0;
    std::string stateFile_;
    std::unique_ptr<platform::network::Service> service_;
};

}  // namespace nettest
