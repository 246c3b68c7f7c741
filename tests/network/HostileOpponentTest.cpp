// An honest headless game in a match with the test's own raw client, which plays out of
// turn, sends bursts of columns, and has a third client flood the game with invitations.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "TwoGames.h"
#include "net/Wire.h"
#include "server/RawClient.h"

namespace {

using servertest::RawClient;
using namespace std::chrono_literals;

// The number of a `data` event's 8-byte match message, or nothing.
std::optional<std::uint32_t> Number(const std::optional<servertest::json>& data) {
    const auto bytes = data ? net::fromBase64(data->value("data", "")) : std::nullopt;
    if (!bytes || bytes->size() < 8) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t((*bytes)[4 + i])) << (8 * i);
    return n;
}

// Sends the 8-byte match message {0, number} on `match`, as a device would.
void SendNumber(RawClient& c, const std::string& match, std::uint32_t number) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(number >> (8 * i));
    c.send({{"op", "send"}, {"match", match}, {"data", net::toBase64(bytes)}});
}

// A raw client signed in as `alias` on 127.0.0.1:port.
std::unique_ptr<RawClient> Raw(int port, const std::string& alias) {
    auto c = std::make_unique<RawClient>();
    if (!c->connect(static_cast<std::uint16_t>(port)) || c->signIn(alias).value("ok", false) != true)
        ADD_FAILURE() << alias << " could not sign in";
    return c;
}

using HostileOpponent = twogames::Fixture;

TEST_F(HostileOpponent, ForgedAndBurstColumnsAndAnInvitationFloodLeaveTheHonestGameIntact) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
    SignIn(*ana);
    auto mallory = Raw(port_, "Mallory");

    ana->send(TapOnline());
    ana->send("frames 10");
    mallory->send({{"op", "find"}, {"rid", 100}});
    const auto match = mallory->event("match", 10s);
    ASSERT_TRUE(match) << ana->process->errors();
    const std::string id = (*match)["match"];
    const std::string anaId = (*match)["players"][0];
    ana->send("until scene JeuOnline 15");
    EXPECT_GE(Number(mallory->event("data", 10s)).value_or(0), 100u);
    SendNumber(*mallory, id, 0);  // "no draw": Ana moves first

    // A column in Ana's own turn is no move.
    ana->send("until EtapeJeu 10 20");
    ASSERT_FALSE(ana->dump().is_null());
    SendNumber(*mallory, id, 3);
    ana->send("frames 60");
    auto d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["NombreJetons"], 0);
    EXPECT_EQ(d["fields"]["EtapeJeu"], 10);

    // Ana plays; four columns come back at once: the first one is the move.
    ana->send(TapColumn(1));
    ana->send("until EtapeJeu 11 10");
    EXPECT_EQ(Number(mallory->event("data", 10s)), 1u);
    for (std::uint32_t column : {4u, 4u, 4u, 5u}) SendNumber(*mallory, id, column);
    ana->send("until NombreJetons 2 10");
    ana->send("until EtapeJeu 10 10");
    ana->send("wait 1");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["HauteurColonne4"], 1);
    EXPECT_EQ(d["fields"]["HauteurColonne5"], 0);
    EXPECT_EQ(d["fields"]["NombreJetons"], 2);

    // Forty invitations while Ana plays: no alert, and her move goes through.
    auto flood = Raw(port_, "Flood");
    for (int i = 0; i < 40; ++i) flood->send({{"op", "find"}, {"rid", 100 + i}, {"to", anaId}});
    ana->send("frames 30");
    ana->send(TapColumn(2));
    ana->send("until EtapeJeu 11 10");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(d["alert"].is_null());
    EXPECT_EQ(d["fields"]["NombreJetons"], 3);
    EXPECT_EQ(Number(mallory->event("data", 10s)), 2u);
}

}  // namespace
