// An honest headless game in a match with the test's own raw client, which plays out of
// turn, sends bursts of columns, and has a third client flood the game with invitations.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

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

class HostileOpponent : public twogames::Fixture {
protected:
    // The service, Ana's game signed in and Mallory's raw client, paired by Ana's Online
    // button and Mallory's search; Ana's starting-side draw has reached Mallory.
    void Pair() {
        StartService({});
        if (HasFatalFailure() || IsSkipped()) return;
        ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
        SignIn(*ana);
        mallory = Raw(port_, "Mallory");
        ana->send(TapOnline());
        ana->send("frames 10");
        mallory->send({{"op", "find"}, {"rid", 100}});
        const auto match = mallory->event("match", 10s);
        ASSERT_TRUE(match) << ana->process->errors();
        id = (*match)["match"];
        anaId = (*match)["players"][0];
        ana->send("await JoueursCharges 1 30");
        ana->send("frames 2");  // the game's draw goes out as its frames run
        ASSERT_FALSE(ana->dump().is_null());
        EXPECT_GE(Number(mallory->event("data", 10s)).value_or(0), 100u);
    }
    // Mallory answers with `draw` and Ana's game opens the online game.
    void Draw(std::uint32_t draw) {
        SendNumber(*mallory, id, draw);
        ana->send("await scene JeuOnline 30");
    }

    std::unique_ptr<twogames::Game> ana;
    std::unique_ptr<RawClient> mallory;
    std::string id, anaId;
};

TEST_F(HostileOpponent, ForgedAndBurstColumnsAndAnInvitationFloodLeaveTheHonestGameIntact) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;
    Draw(0);  // "no draw": Ana moves first

    // A column in Ana's own turn is no move.
    ana->send("until EtapeJeu 10 20");
    ASSERT_FALSE(ana->dump().is_null());
    SendNumber(*mallory, id, 3);
    ana->send("await CodeEnvoi 3 30");  // read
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
    ana->send("await NombreJetons 2 30");
    ana->send("until EtapeJeu 10 10");
    ana->send("await CodeEnvoi 5 30");  // the whole burst read
    ana->send("wait 1");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["HauteurColonne4"], 1);
    EXPECT_EQ(d["fields"]["HauteurColonne5"], 0);
    EXPECT_EQ(d["fields"]["NombreJetons"], 2);

    // Forty invitations while Ana plays: no alert, and her move goes through.
    auto flood = Raw(port_, "Flood");
    for (int i = 0; i < 40; ++i) flood->send({{"op", "find"}, {"rid", 100 + i}, {"to", anaId}});
    // Answered once the service has taken all forty.
    EXPECT_FALSE(flood->ask({{"op", "achievements"}}, 30s).contains("timeout"));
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

// A column into a full column in Mallory's turn is refused and leaves the silence watch as
// it was: the game ends as a disconnection 65 s after Ana's last move, not after the junk.
TEST_F(HostileOpponent, ARefusedColumnDoesNotHoldOffTheSilenceWatch) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;
    Draw(0xffffffffu);  // the greater draw: Mallory begins
    ana->send("until EtapeJeu 11 20");
    ASSERT_FALSE(ana->dump().is_null());
    // Both fill column 1, then Mallory plays 2 and Ana 3.
    for (std::uint32_t column : {1u, 1u, 1u, 2u}) {
        SendNumber(*mallory, id, column);
        ana->send("await EtapeJeu 99|10 30");  // its token falls
        ana->send("until EtapeJeu 10 10");
        ana->send(TapColumn(column == 2 ? 3 : 1));
        ana->send("until EtapeJeu 11 10");
        EXPECT_TRUE(Number(mallory->event("data", 10s)));
    }
    auto d = ana->dump();
    ASSERT_FALSE(d.is_null());
    ASSERT_EQ(d["fields"]["HauteurColonne1"], 6);
    const double lastMove = d["t"];

    ana->send("wait 30");
    ASSERT_FALSE(ana->dump().is_null());
    SendNumber(*mallory, id, 1);
    ana->send("await CodeEnvoi 1 30");  // read, and refused
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["NombreJetons"], 8);
    std::ostringstream wait;
    wait << "wait " << 64.9 - (d["t"].get<double>() - lastMove);
    ana->send(wait.str());
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["PartieTerminee"], 0);
    ana->send("until PartieTerminee 1 5");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_LT(d["t"].get<double>() - lastMove, 65.1);
    EXPECT_EQ(d["fields"]["AttenteAdversaire"], 3);
}

// Mallory never sends a starting-side draw: 15 s of game time after the match started, Ana's
// game ends the match with a line on stderr and an alert and frees its Online button; Mallory
// hears that the match is over, and a draw sent then starts nothing.
TEST_F(HostileOpponent, AnOpponentWhoseDrawNeverComesIsLeftAfterFifteenSeconds) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;
    ana->send("wait 14.8");
    auto d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["scene"], "Menu");
    EXPECT_EQ(d["fields"]["EtatOnline"], 1);
    EXPECT_FALSE(mallory->event("state", 200ms));

    ana->send("wait 0.2");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["EtatOnline"], 0);
    EXPECT_EQ(d["alert"].value("message", ""), "Mallory is gone ...");
    const auto state = mallory->event("state", 30s);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["match"], id);
    EXPECT_EQ((*state)["state"], 2);
    EXPECT_NE(ana->process->errors().find("draw did not come within 15 s"), std::string::npos)
        << ana->process->errors();

    SendNumber(*mallory, id, 0xffffffffu);
    EXPECT_FALSE(mallory->ask({{"op", "achievements"}}, 30s).contains("timeout"));  // the draw taken
    ana->send("frames 60");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["scene"], "Menu");
    EXPECT_EQ(d["fields"]["EtatOnline"], 0);
}
