// The client judges its own link by the service's silence once signed in: in doubt past the
// watch's first time, taken as lost (one Lost event, the connection closed) past its second,
// and never while the service keeps sending or before the sign-in (the service pings only
// signed-in connections).

#include <chrono>
#include <thread>

#include "network/ClientHarness.h"

namespace {

using namespace nettest;
using namespace std::chrono_literals;

constexpr platform::network::LinkWatch kWatch{200ms, 1000ms};

// Polls `h` for `span`, sending a ping line every `every` (none when zero).
void runFor(ClientHarness& h, ScriptedService& service, std::chrono::milliseconds span,
            std::chrono::milliseconds every) {
    const auto end = std::chrono::steady_clock::now() + span;
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        if (every.count() > 0 && std::chrono::steady_clock::now() >= next) {
            service.send("{\"ev\":\"ping\"}\n");
            next += every;
        }
        h.poll();
        std::this_thread::sleep_for(2ms);
    }
}

TEST(ClientLink, ASilentServiceIsInDoubtThenLostOnce) {
    ScriptedService service;
    ClientHarness h;
    h.client.setLinkWatch(kWatch);
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    EXPECT_FALSE(h.client.linkDoubtful());
    runFor(h, service, 300ms, 0ms);
    EXPECT_TRUE(h.client.linkDoubtful());
    EXPECT_TRUE(h.client.connected());
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::Lost) > 0; }, std::chrono::seconds(10)));
    EXPECT_FALSE(h.client.connected());
    EXPECT_FALSE(h.client.linkDoubtful());
    EXPECT_NE(h.events.back().error.find("sent nothing"), std::string::npos) << h.events.back().error;
    runFor(h, service, 100ms, 0ms);
    EXPECT_EQ(h.count(Event::Kind::Lost), 1u);
}

TEST(ClientLink, AServiceThatKeepsSendingOrANotSignedInClientIsNeverInDoubt) {
    for (const bool signIn : {true, false}) {
        SCOPED_TRACE(signIn ? "pinged" : "not signed in");
        ScriptedService service;
        ClientHarness h;
        h.client.setLinkWatch(kWatch);
        h.connect(service.port());
        if (signIn) {
            ASSERT_TRUE(h.signIn().ok);
        }
        bool doubted = false;
        const auto end = std::chrono::steady_clock::now() + 800ms;
        while (std::chrono::steady_clock::now() < end) {
            runFor(h, service, 20ms, signIn ? 100ms : 0ms);
            doubted = doubted || h.client.linkDoubtful();
        }
        EXPECT_FALSE(doubted);
        EXPECT_TRUE(h.client.connected());
        EXPECT_EQ(h.count(Event::Kind::Lost), 0u);
    }
}

}  // namespace
