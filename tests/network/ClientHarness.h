#pragma once
// A client of the game network wired to a scripted service, with what it has received, for
// the client's tests.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "net/Crypto.h"
#include "net/Wire.h"
#include "network/ScriptedService.h"
#include "platform/network/Client.h"

namespace nettest {

using platform::network::Client;
using platform::network::Delivery;
using platform::network::Endpoint;
using platform::network::Event;
using platform::network::SignIn;

/// A client, its events, and the worst poll() seen.
struct ClientHarness {
    Client client;
    std::vector<Event> events;
    std::chrono::nanoseconds worstPoll{0};     ///< wall time, scheduling delays included
    std::chrono::nanoseconds worstPollCpu{0};  ///< time this thread ran in it
    std::size_t mostBuffered = 0;
    std::size_t mostEventsPerPoll = 0;
    ::net::KeyPair key = *::net::generateKeyPair();
    std::size_t counted = 0;  ///< events counted by a test's own handler

    ClientHarness() {
        client.setEventHandler([this](const Event& e) { events.push_back(e); });
    }

    /// One poll(), measured.
    void poll() {
        const std::size_t before = events.size() + counted;
        const auto cpuStart = threadTime();
        const auto start = std::chrono::steady_clock::now();
        client.poll();
        worstPoll = std::max(worstPoll, std::chrono::steady_clock::now() - start);
        worstPollCpu = std::max(worstPollCpu, threadTime() - cpuStart);
        mostBuffered = std::max(mostBuffered, client.bufferedBytes());
        mostEventsPerPoll = std::max(mostEventsPerPoll, events.size() + counted - before);
    }

    static std::chrono::nanoseconds threadTime() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

    /// Polls until `done` holds or `limit` passes (a guard against a hang); false on time-out.
    bool until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            poll();
            client.waitReadable(1);
        }
        return true;
    }

    /// Connects to a loopback port.
    void connect(std::uint16_t port) {
        Endpoint where;
        where.port = port;
        client.connect(where);
    }

    /// Signs in and waits for the outcome.
    SignIn signIn(const std::string& alias = "Zoé") {
        std::optional<SignIn> result;
        client.authenticate(key, alias, "", [&](const SignIn& s) { result = s; });
        EXPECT_TRUE(until([&] { return result.has_value(); })) << "no sign-in answer";
        return result.value_or(SignIn{});
    }

    /// Reports a score and waits for its fate.
    std::optional<Delivery> report(std::int64_t value = 7, const std::string& board = "board") {
        std::optional<Delivery> fate;
        client.reportScore(board, value, [&](Delivery d) { fate = d; });
        until([&] { return fate.has_value(); });
        return fate;
    }

    /// Sends two match messages back to back, the first still counted as in flight when the
    /// second is written (as a pong and a move written in one frame), then polls no more:
    /// both must reach `service`, since a headless game may run no frame for a long while
    /// after the one that moved, and its opponent waits for that move. Waits 10 s at most (a
    /// hang guard). The client must be signed in, with nothing else in flight.
    void expectSendsWithoutPolling(const ScriptedService& service) {
        const std::size_t before = service.requests().size();
        ASSERT_TRUE(client.sendToAll("m1", {1}));
        ASSERT_TRUE(client.sendToAll("m1", {2}));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (service.requests().size() < before + 2 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), before + 2) << "the second message waits for a poll";
        EXPECT_EQ(requests.back().value("op", ""), "send");
        EXPECT_EQ(requests.back().value("data", ""), ::net::toBase64(std::string(1, '\2')));
    }

    /// The number of events of `kind` received.
    std::size_t count(Event::Kind kind) const {
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
};

}  // namespace nettest
