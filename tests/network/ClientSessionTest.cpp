#include <gtest/gtest.h>

#include <algorithm>

#include <asio.hpp>

#include "net/Wire.h"
#include "network/ClientHarness.h"
#include "platform/network/Connection.h"

using namespace nettest;
using json = nlohmann::json;

namespace {

std::vector<std::string> ops(const ScriptedService& service) {
    std::vector<std::string> out;
    for (const auto& r : service.requests()) out.push_back(r.value("op", "?"));
    return out;
}

// A loopback port where nothing listens.
std::uint16_t closedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

}  // namespace

// Requests made before the welcome and the sign-in answer wait for them: the login (signed
// with the welcome's nonce, which the service checks) goes first, then the photo, the rest
// after them.
TEST(ClientSession, RequestsWaitForTheSignIn) {
    ScriptedService service;
    ClientHarness h;
    h.connect(service.port());
    std::optional<SignIn> signIn;
    std::optional<Delivery> fate;
    std::optional<bool> found;
    h.client.authenticate(h.key, "Zoé", "PNG", [&](const SignIn& s) { signIn = s; });
    h.client.reportScore("board", 3, [&](Delivery d) { fate = d; });
    h.client.findMatch("", "p2", [&](bool ok, const std::string&, const std::string&) { found = ok; });
    EXPECT_FALSE(h.client.connected());
    ASSERT_TRUE(h.until([&] { return signIn && fate && found; }));
    EXPECT_TRUE(signIn->ok) << signIn->reason;
    EXPECT_EQ(signIn->id, "me");
    EXPECT_EQ(signIn->alias, "Zoé");
    EXPECT_EQ(*fate, Delivery::Acknowledged);
    EXPECT_TRUE(*found);
    EXPECT_EQ(ops(service), (std::vector<std::string>{"login", "photo", "report", "find"}));
    EXPECT_FALSE(service.requests()[0].contains("photo"));
    EXPECT_EQ(service.requests()[1].value("photo", ""), "UE5H");
    EXPECT_EQ(service.requests()[3].value("to", ""), "p2");
}

TEST(ClientSession, AWrongSignatureIsRefusedWithTheServiceReason) {
    ScriptedService service;
    service.setResponder([](const json& r) -> std::vector<std::string> {
        json forged = r;
        if (r.value("op", "") == "login") forged["sig"] = std::string(88, 'A');
        return ScriptedService::honest(forged);
    });
    ClientHarness h;
    h.connect(service.port());
    const SignIn s = h.signIn();
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.reason, "bad-signature");
}

TEST(ClientSession, PingIsAnsweredWithPong) {
    ScriptedService service;
    service.send(R"({"ev":"ping"})" "\n");
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.until([&] { return ops(service) == std::vector<std::string>{"pong"}; }));
}

// What the game sends leaves when it is sent, not with its next poll (see sendsWithoutPolling).
TEST(ClientSession, ALineWrittenBehindAnotherLeavesWithoutAnotherPoll) {
    ScriptedService service;
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    h.expectSendsWithoutPolling(service);
}

// Nothing listening: one Lost event naming the address; every request fails in a later
// poll(), never inside the call that made it.
TEST(ClientSession, AnUnreachableServiceFailsEveryRequest) {
    ClientHarness h;
    h.connect(closedPort());
    std::optional<SignIn> signIn;
    std::optional<Delivery> fate;
    bool looked = false;
    h.client.authenticate(h.key, "Zoé", "", [&](const SignIn& s) { signIn = s; });
    h.client.reportScore("board", 3, [&](Delivery d) { fate = d; });
    h.client.lookupPlayers({"p"}, [&](auto players) { looked = !players; });
    EXPECT_FALSE(signIn || fate || looked);
    ASSERT_TRUE(h.until([&] { return signIn && fate && looked; }));
    EXPECT_EQ(signIn->reason, "unreachable");
    EXPECT_NE(signIn->error.find("no game network at 127.0.0.1:"), std::string::npos) << signIn->error;
    EXPECT_EQ(*fate, Delivery::NotDelivered);
    ASSERT_EQ(h.count(Event::Kind::Lost), 1u);

    // Never connected at all: the same, without a Lost event.
    Client idle;
    bool failed = false;
    idle.loadAchievements([&](auto list) { failed = !list; });
    EXPECT_FALSE(idle.sendToAll("m", {1}));
    idle.poll();
    EXPECT_TRUE(failed);
}

// close() ends the connection without a Lost event; the request in flight fails as not
// delivered, so that its report is kept for later.
TEST(ClientSession, CloseFailsWaitingRequestsWithoutLost) {
    ScriptedService service;
    service.setResponder([](const json& r) -> std::vector<std::string> {
        if (r.value("op", "") == "report") return {};  // never answered
        return ScriptedService::honest(r);
    });
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    std::optional<Delivery> fate;
    h.client.reportScore("board", 3, [&](Delivery d) { fate = d; });
    ASSERT_TRUE(h.until([&] { return ops(service).size() == 2; }));
    h.client.close();
    EXPECT_FALSE(h.client.connected());
    h.poll();
    ASSERT_TRUE(fate);
    EXPECT_EQ(*fate, Delivery::NotDelivered);
    EXPECT_EQ(h.count(Event::Kind::Lost), 0u);
}

// A host name is looked up without blocking and the connection is made to what it names.
TEST(ClientSession, AHostNameIsLookedUp) {
    ScriptedService service;
    ClientHarness h;
    Endpoint where;
    where.host = "localhost";
    where.port = service.port();
    h.client.connect(where);
    EXPECT_TRUE(h.signIn().ok);
    EXPECT_TRUE(h.client.connected());
}

// A service that refuses the connection as it arrives sends a bye in place of the welcome: the
// sign-in fails with the service's reason, not as a protocol the game does not know, and the
// sign-in and the loss both carry its code and words for the game to say in its language.
TEST(ClientSession, ARefusalInPlaceOfTheWelcomeIsToldAsTheServiceSaysIt) {
    ScriptedService::Options options;
    options.welcome = false;
    ScriptedService service(options);
    service.send(R"({"ev":"bye","reason":"limit","error":"too many connections signing in from this address"})" "\n");
    ClientHarness h;
    h.connect(service.port());
    const SignIn s = h.signIn();
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("too many connections signing in from this address"), std::string::npos) << s.error;
    EXPECT_EQ(s.closing.reason, "limit");
    EXPECT_EQ(s.closing.error, "too many connections signing in from this address");
    ASSERT_EQ(h.count(Event::Kind::Lost), 1u);
    const auto lost = std::find_if(h.events.begin(), h.events.end(),
                                   [](const Event& e) { return e.kind == Event::Kind::Lost; });
    EXPECT_EQ(lost->closing.reason, "limit");
    EXPECT_EQ(lost->closing.error, s.closing.error);
}

// After a loss the same client connects again and signs in (the game's reconnection).
TEST(ClientSession, ConnectsAgainAfterTheServiceIsLost) {
    auto service = std::make_unique<ScriptedService>();
    service->send(R"({"ev":"bye","reason":"restart"})" "\n");
    ClientHarness h;
    h.connect(service->port());
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::Lost) == 1; }));
    service = std::make_unique<ScriptedService>();
    h.connect(service->port());
    EXPECT_TRUE(h.signIn().ok);
    EXPECT_EQ(h.report(), Delivery::Acknowledged);
    EXPECT_EQ(h.count(Event::Kind::Lost), 1u);
}

// A service that stops reading: what waits to be sent is bounded, then the connection is
// given up with a Lost event, instead of memory growing with every move.
TEST(ClientSession, AServiceThatDoesNotReadIsGivenUp) {
    ScriptedService::Options options;
    options.read = false;
    ScriptedService service(options);
    service.send(R"({"ev":"match","match":"m1","players":["op"],"expected":0})" "\n");
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::MatchFound) == 1; }));
    const std::vector<std::uint8_t> move(::net::kMaxData, 7);
    int sent = 0;
    while (sent < 20000 && h.client.sendToAll("m1", move)) {
        if (++sent % 16 == 0) h.poll();
    }
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::Lost) == 1; }));
    EXPECT_NE(h.events.back().error.find("does not read"), std::string::npos) << h.events.back().error;
    EXPECT_LE(h.mostBuffered, platform::network::kMaxOutgoing);
    EXPECT_FALSE(h.client.sendToAll("m1", move));
}
