// An honest headless game in a match with the test's own raw client, which plays out of
// turn, sends bursts of columns, and has a third client flood the game with invitations.

#include <gtest/gtest.h>

#include <sstream>

#include "RawClient.h"
#include "TwoGames.h"
#include "app/MenuLayout.h"
#include "scene/ZonesPlateau.h"

namespace {

using rawclient::RawClient;

class HostileOpponent : public twogames::Fixture {
protected:
    static std::string Tap(double x, double y) {
        std::ostringstream s;
        s << "tap " << x << ' ' << y;
        return s.str();
    }
    static std::string TapColumn(int n) {
        const auto u = scene::Unites::Calcul(667, 375);
        return Tap((scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * u.UniteColonne,
                   (double(u(scene::kBasPlateau)) + u(scene::kHautPlateau)) / 2);
    }
};

TEST_F(HostileOpponent, ForgedAndBurstColumnsAndAnInvitationFloodLeaveTheHonestGameIntact) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
    SignIn(*ana);
    RawClient mallory(port_, "Mallory");
    ASSERT_TRUE(mallory.ok());

    const auto menu = app::MenuLayout::CalculRelatif(667, 375);
    ana->send(Tap(menu.x(11), menu.y(12)));
    ana->send("frames 10");
    mallory.send({{"op", "find"}, {"rid", 2}});
    const auto match = mallory.next("match");
    ASSERT_TRUE(match) << ana->process->errors();
    const std::string id = (*match)["match"];
    const std::string anaId = (*match)["players"][0];
    ana->send("until scene JeuOnline 15");
    const auto draw = mallory.next("data");
    ASSERT_TRUE(draw);
    EXPECT_GE(RawClient::number(*draw).value_or(0), 100u);
    mallory.sendNumber(id, 0);  // "no draw": Ana moves first

    // A column in Ana's own turn is no move.
    ana->send("until EtapeJeu 10 20");
    ASSERT_FALSE(ana->dump().is_null());
    mallory.sendNumber(id, 3);
    ana->send("frames 60");
    auto d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["NombreJetons"], 0);
    EXPECT_EQ(d["fields"]["EtapeJeu"], 10);

    // Ana plays; four columns come back at once: the first one is the move.
    ana->send(TapColumn(1));
    ana->send("until EtapeJeu 11 10");
    const auto sent = mallory.next("data");
    ASSERT_TRUE(sent);
    EXPECT_EQ(RawClient::number(*sent), 1u);
    for (std::uint32_t column : {4u, 4u, 4u, 5u}) mallory.sendNumber(id, column);
    ana->send("until NombreJetons 2 10");
    ana->send("until EtapeJeu 10 10");
    ana->send("wait 1");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["fields"]["HauteurColonne4"], 1);
    EXPECT_EQ(d["fields"]["HauteurColonne5"], 0);
    EXPECT_EQ(d["fields"]["NombreJetons"], 2);

    // Forty invitations while Ana plays: no alert, and her move goes through.
    RawClient flood(port_, "Flood");
    ASSERT_TRUE(flood.ok());
    for (int i = 0; i < 40; ++i) flood.send({{"op", "find"}, {"rid", 10 + i}, {"to", anaId}});
    ana->send("frames 30");
    ana->send(TapColumn(2));
    ana->send("until EtapeJeu 11 10");
    d = ana->dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(d["alert"].is_null());
    EXPECT_EQ(d["fields"]["NombreJetons"], 3);
    const auto move = mallory.next("data");
    ASSERT_TRUE(move);
    EXPECT_EQ(RawClient::number(*move), 2u);
}

}  // namespace
