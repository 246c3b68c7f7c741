// Whole online games between two headless game processes through a real xalvor-network,
// each game with its own data folder, driven by scripts on their standard input: over plain
// loopback, over TLS with a certificate made here, and between network namespaces.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <chrono>
#include <map>
#include <thread>

#include "Processes.h"
#include "Relay.h"
#include "server/RawClient.h"
#include "TwoGames.h"
#include "app/words/NetworkWords.h"

namespace {

using twogames::Game;
using Json = nlohmann::json;
namespace fs = std::filesystem;

class TwoGames : public twogames::Fixture {
protected:
    // The leaderboard as `reader` reads it, by alias.
    static std::map<std::string, int> Leaderboard(servertest::RawClient& reader) {
        const auto reply = reader.ask({{"op", "scores"}, {"board", "grp.classement"}});
        std::map<std::string, int> scores;
        for (const auto& e : reply.value("scores", Json::array()))
            scores[e.value("alias", "")] = e.value("value", 0);
        return scores;
    }

    // Ana and Bo play a round; the service ends by `signal` and starts again on its data
    // (the tests below say what must hold).
    void ServiceGoneMidRound(int signal) {
        StartService({});
        if (HasFatalFailure() || IsSkipped()) return;
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        fs::create_directories(dir_ / "Ana");
        std::ofstream(dir_ / "Ana" / "held-reports.json") << R"([{"id":"grp.classement","score":5}])";
        auto ana = StartGame("Ana", listen);
        auto bo = StartGame("Bo", listen);
        StartAMatch(*ana, *bo);
        for (Game* g : {ana.get(), bo.get()}) g->send("until EtapeJeu 10|11 20");
        std::map<std::string, Json> cut;  // each game's dump as the round runs
        for (Game* g : {ana.get(), bo.get()}) {
            cut[g->name] = g->dump();
            ASSERT_FALSE(cut[g->name].is_null());
        }
        const std::map<std::string, int> before{{"Ana", 5}};  // the leaderboard by alias
        {
            servertest::RawClient reader;
            ASSERT_TRUE(reader.connect(static_cast<std::uint16_t>(port_)));
            ASSERT_EQ(reader.signIn("Before").value("ok", false), true);
            ASSERT_EQ(Leaderboard(reader), before);
        }

        if (signal == SIGKILL) ::kill(service_->pid(), SIGKILL);
        service_.reset();  // SIGTERM, or reaps the killed service
        for (Game* g : {ana.get(), bo.get()}) {
            SCOPED_TRACE(g->name);
            g->send("await PartieTerminee 1 30");
            g->send("frames 120");  // an award of points would have run
            Json d = g->dump();
            ASSERT_FALSE(d.is_null());
            EXPECT_EQ(d["alert"]["message"], app::networkWords(1).connectionLost);
            EXPECT_EQ(d["fields"]["PartieTerminee"], 1);
            for (const char* score : {"Score1", "Score2"}) {
                EXPECT_EQ(d["fields"][score], cut[g->name]["fields"][score]) << score;
            }
            for (const auto& n : d["nodes"]) {
                const std::string text = n.value("text", "");
                EXPECT_EQ(text.find("offline ..."), std::string::npos) << text;
                EXPECT_EQ(text.find("gone ..."), std::string::npos) << text;
            }
            EXPECT_FALSE(fs::exists(dir_ / g->name / "held-reports.json"));
            g->send("alert 0");
        }

        StartService({}, listen);
        if (HasFatalFailure()) return;
        servertest::RawClient reader;
        ASSERT_TRUE(reader.connect(static_cast<std::uint16_t>(port_)));
        ASSERT_EQ(reader.signIn("After").value("ok", false), true);
        // Each game signs in again by itself: an invitation reaches it, in its game, as busy.
        for (Game* g : {ana.get(), bo.get()}) {
            SCOPED_TRACE(g->name);
            const std::string id = PlayerId(g->name);
            std::string answer;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (answer != "busy" && std::chrono::steady_clock::now() < end) {
                const Json r = reader.ask({{"op", "find"}, {"to", id}});
                if (r.value("ok", false)) {
                    for (int i = 0; i < 50 && answer.empty(); ++i) {
                        g->send("frames 6");
                        if (auto e = reader.event("findfailed", std::chrono::milliseconds(100))) {
                            answer = e->value("reason", "");
                        }
                    }
                } else {
                    g->send("frames 30");
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
            }
            EXPECT_EQ(answer, "busy");
        }
        EXPECT_EQ(Leaderboard(reader), before);
    }
};

// The second mover wins round 1 and so begins round 2; the loser's game reads the winning
// move late (its time scripted here, the message held in a relay), and the winner moves in the
// first frame of its turn. With a lag of 0.6 s the winner's column reaches the loser during its
// countdown, with 5 s while it still clears the board: it is the first move there as well, and
// the boards agree.
TEST_F(TwoGames, TheWinnersFirstMoveReachingTheLoserBeforeItsRoundStartsIsPlayedThere) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    for (const double lag : {0.6, 5.0}) {
        SCOPED_TRACE(lag);
        relaytest::Relay relayA(port_), relayB(port_);
        ASSERT_TRUE(relayA.port() > 0 && relayB.port() > 0);
        const std::string tag = lag < 1 ? "1" : "2";
        auto ana = StartGame("Ana" + tag, "127.0.0.1:" + std::to_string(relayA.port()));
        auto bo = StartGame("Bo" + tag, "127.0.0.1:" + std::to_string(relayB.port()));
        StartAMatch(*ana, *bo);
        for (Game* g : {ana.get(), bo.get()}) g->send("until EtapeJeu 10|11 20");
        const Json a = ana->dump(), b = bo->dump();
        ASSERT_FALSE(a.is_null() || b.is_null());
        const bool anaFirst = a["fields"]["EtapeJeu"] == 10;
        Game& first = anaFirst ? *ana : *bo;
        Game& second = anaFirst ? *bo : *ana;
        relaytest::Relay& toFirst = anaFirst ? relayA : relayB;

        // Round 1: the first mover plays 1, 2, 1, 2; the second four times in column 7.
        for (int move = 0; move < 7; ++move) {
            Game& mover = move % 2 == 0 ? first : second;
            Game& other = move % 2 == 0 ? second : first;
            mover.send(TapColumn(move % 2 == 1 ? 7 : 1 + (move / 2) % 2));
            mover.send("until EtapeJeu 11 10");
            Receive(other, move + 1, "until EtapeJeu 10 10");
            ASSERT_FALSE(mover.dump().is_null() || other.dump().is_null()) << "move " << move;
        }
        toFirst.hold();
        second.send(TapColumn(7));
        second.send("until ScoreJoueur 1 10");
        const double won = second.dump()["t"].get<double>();
        ASSERT_TRUE(toFirst.waitHeld(1, 30));

        // The loser reads the winning move in its next frame, which stands for `lag` seconds
        // after the winner sent it; the winner's column then arrives at the matching time.
        toFirst.releaseOne();
        first.send("until NombreJetons 8 5");
        ASSERT_FALSE(first.dump().is_null());

        second.send("until EtapeJeu 10 20");
        second.send(TapColumn(4));
        second.send("until EtapeJeu 11 10");
        const double sent = second.dump()["t"].get<double>();
        ASSERT_TRUE(toFirst.waitHeld(1, 30));
        std::ostringstream wait;
        wait << "wait " << sent - won - lag - 1.0 / 60;
        first.send(wait.str());
        Json f = first.dump();
        ASSERT_FALSE(f.is_null());
        const int etat = f["fields"]["EtatManche"], etape = f["fields"]["EtapeJeu"];
        ASSERT_TRUE(etat == 2 || etat == 3 || (etat == 0 && etape <= 8))
            << "the round runs already: EtatManche " << etat << ", EtapeJeu " << etape;
        toFirst.releaseOne();

        first.send("until EtapeJeu 10 5");
        f = first.dump();
        Json s = second.dump();
        ASSERT_FALSE(f.is_null() || s.is_null());
        EXPECT_EQ(f["fields"]["NombreJetons"], 1);
        EXPECT_EQ(f["fields"]["HauteurColonne4"], 1);
        ExpectSameBoards(f, s, 1);
        // No one waits for the other: the loser moves and the winner takes it.
        first.send(TapColumn(5));
        first.send("until EtapeJeu 11 10");
        Receive(second, 2, "until EtapeJeu 10 10");
        f = first.dump();
        s = second.dump();
        ASSERT_FALSE(f.is_null() || s.is_null());
        EXPECT_EQ(s["fields"]["NombreJetons"], 2);
        ExpectSameBoards(f, s, 2);
    }
}

// A self-signed certificate for the address `ip`, made with the openssl command line.
bool MakeCertificate(const std::filesystem::path& dir, const std::string& ip) {
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    return proctest::shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                           "-nodes -days 1 -subj /CN=" + ip + " -addext subjectAltName=IP:" + ip +
                           " -keyout " + key + " -out " + cert + " >/dev/null 2>&1");
}

TEST_F(TwoGames, AWholeGameOverLoopback) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    auto ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
    auto bo = StartGame("Bo", "127.0.0.1:" + std::to_string(port_));
    PlayAWholeGame(*ana, *bo);
}

TEST_F(TwoGames, AWholeGameOverTlsWithACertificateMadeHere) {
    ASSERT_TRUE(MakeCertificate(dir_, "127.0.0.1"));
    const std::string cert = (dir_ / "cert.pem").string();
    StartService({"--tls-cert", cert, "--tls-key", (dir_ / "key.pem").string()});
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string address = "tls://127.0.0.1:" + std::to_string(port_);
    auto ana = StartGame("Ana", address, {"XALVOR_NETWORK_CA=" + cert});
    auto bo = StartGame("Bo", address, {"XALVOR_NETWORK_CA=" + cert});
    PlayAWholeGame(*ana, *bo);
}

// The service stopped (SIGTERM) or killed (SIGKILL) in the middle of a round, then started
// again on its data: neither game can tell whether its opponent left, so each ends the match
// without points and holds no report, says its connection was lost without naming the
// opponent as gone, and signs in again by itself. The leaderboard after the restart is the one
// before the cut, with a score Ana held from an earlier run, sent at her first sign-in.
TEST_F(TwoGames, AServiceStoppedMidRoundLeavesThePointsAsTheyWereForBothGames) {
    ServiceGoneMidRound(SIGTERM);
}

TEST_F(TwoGames, AServiceKilledMidRoundLeavesThePointsAsTheyWereForBothGames) {
    ServiceGoneMidRound(SIGKILL);
}

// The node texts of a dump.
std::vector<std::string> Texts(const Json& d) {
    std::vector<std::string> texts;
    for (const auto& n : d["nodes"])
        if (n.contains("text")) texts.push_back(n["text"]);
    return texts;
}

bool Shows(const Json& d, const std::string& text) {
    const auto texts = Texts(d);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

// The service killed as the first round is won: both games end the match as left, and the
// next round that was due a second later is offered by neither.
TEST_F(TwoGames, AMatchEndedJustAfterARoundWinOffersNoNextRound) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    auto ana = StartGame("Ana", listen);
    auto bo = StartGame("Bo", listen);
    StartAMatch(*ana, *bo);
    Json a, b;
    int moves = 0;
    WinARound(*ana, *bo, a, b, 0, moves);
    if (HasFatalFailure()) return;
    ::kill(service_->pid(), SIGKILL);
    service_.reset();
    for (Game* g : {ana.get(), bo.get()}) {
        SCOPED_TRACE(g->name);
        g->send("await PartieTerminee 1 30");
        g->send("frames 120");  // the next round was due after 1 s
        const Json d = g->dump();
        ASSERT_FALSE(d.is_null());
        EXPECT_EQ(d["alert"]["message"], app::networkWords(1).connectionLost);
        EXPECT_FALSE(Shows(d, "Next round")) << d["nodes"];
        EXPECT_TRUE(Shows(d, "Quit")) << d["nodes"];
        EXPECT_NE(d["fields"]["EtatManche"], 2);
    }
}

// The service stopped while the winner asks for a rematch: the game played out keeps its
// points and its result on screen on both sides, and the alert says only that the connection
// was lost.
TEST_F(TwoGames, AGameDecidedBeforeTheConnectionWentKeepsItsResult) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    auto ana = StartGame("Ana", listen);
    auto bo = StartGame("Bo", listen);
    PlayAWholeGame(*ana, *bo);
    if (HasFatalFailure()) return;
    ana->send("frames 120");  // the award has run
    bo->send("frames 120");
    std::map<std::string, Json> decided;
    for (Game* g : {ana.get(), bo.get()}) decided[g->name] = g->dump();
    const Json& a = decided["Ana"];
    ASSERT_FALSE(a.is_null() || decided["Bo"].is_null());
    ASSERT_TRUE(Shows(a, "you win !!")) << a["nodes"];
    ASSERT_TRUE(Shows(decided["Bo"], "has win ...")) << decided["Bo"]["nodes"];
    for (const auto& n : a["nodes"]) {
        if (n.value("name", "") != "BoutonRejouer") continue;
        ana->send(Tap(n["x"].get<double>(), n["y"].get<double>()));
    }
    ana->send("frames 2");
    ASSERT_EQ(ana->dump()["fields"]["RejouerJoueur"], 1);  // the rematch request is pending

    service_.reset();
    for (Game* g : {ana.get(), bo.get()}) {
        SCOPED_TRACE(g->name);
        g->send("await PartieTerminee 1 30");
        g->send("frames 120");
        const Json d = g->dump();
        ASSERT_FALSE(d.is_null());
        EXPECT_EQ(d["alert"]["message"], app::networkWords(1).linkLost);
        EXPECT_TRUE(Shows(d, g == ana.get() ? "you win !!" : "has win ...")) << d["nodes"];
        for (const char* score : {"Score1", "Score2"})
            EXPECT_EQ(d["fields"][score], decided[g->name]["fields"][score]) << score;
    }
}

// Three network namespaces, the service's joined to each game's by a veth pair; only the
// addresses given here, inside those namespaces, are used. Removed with the namespaces.
class Namespaces {
public:
    Namespaces() {
        const int id = static_cast<int>(::getpid());
        const std::string tag = std::to_string(id % 100000);
        net_ = "10.231." + std::to_string(id % 250) + ".";
        service_ = "xalvor-" + tag + "-s";
        games_ = {"xalvor-" + tag + "-a", "xalvor-" + tag + "-b"};
        if (::getuid() != 0) {
            why_ = "needs root to make network namespaces";
            return;
        }
        std::string script = "set -e; ip netns add " + service_ + "; ip -n " + service_ +
                             " link set lo up";
        for (int i = 0; i < 2; ++i) {
            const std::string s = "xs" + tag + char('a' + i), g = "xg" + tag + char('a' + i);
            const std::string ipS = net_ + std::to_string(4 * i + 1), ipG = net_ + std::to_string(4 * i + 2);
            script += "; ip netns add " + games_[i] + "; ip -n " + games_[i] + " link set lo up" +
                      "; ip link add " + s + " netns " + service_ + " type veth peer name " + g +
                      " netns " + games_[i] + "; ip -n " + service_ + " addr add " + ipS +
                      "/30 dev " + s + "; ip -n " + service_ + " link set " + s + " up" +
                      "; ip -n " + games_[i] + " addr add " + ipG + "/30 dev " + g + "; ip -n " +
                      games_[i] + " link set " + g + " up; ip -n " + games_[i] +
                      " route add default via " + ipS;
        }
        if (!proctest::shell("(" + script + ") >/dev/null 2>&1"))
            why_ = "ip netns does not work here (no iproute2, or no rights over namespaces)";
    }
    ~Namespaces() {
        for (const auto& n : {service_, games_[0], games_[1]})
            if (!proctest::shell("ip netns del " + n))
                std::fprintf(stderr, "could not remove the network namespace %s\n", n.c_str());
    }
    /// Why they could not be made; empty when they were.
    const std::string& why() const { return why_; }
    /// `ip netns exec NAME` for the service's namespace (-1) or game i's.
    std::vector<std::string> exec(int i) const {
        return {"ip", "netns", "exec", i < 0 ? service_ : games_[static_cast<std::size_t>(i)]};
    }
    /// The service's address as the game of namespace 0 reaches it.
    std::string serviceAddress() const { return net_ + "1"; }

private:
    std::string net_, service_, why_;
    std::vector<std::string> games_;
};

TEST_F(TwoGames, AWholeGameBetweenThreeNetworkNamespacesOverTls) {
    Namespaces ns;
    if (!ns.why().empty()) GTEST_SKIP() << ns.why();
    const std::string ip = ns.serviceAddress();
    ASSERT_TRUE(MakeCertificate(dir_, ip));
    const std::string cert = (dir_ / "cert.pem").string();
    StartService({"--tls-cert", cert, "--tls-key", (dir_ / "key.pem").string()}, ip + ":0",
                 ns.exec(-1));
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string address = "tls://" + ip + ":" + std::to_string(port_);
    auto ana = StartGame("Ana", address, {"XALVOR_NETWORK_CA=" + cert}, ns.exec(0));
    auto bo = StartGame("Bo", address, {"XALVOR_NETWORK_CA=" + cert}, ns.exec(1));
    PlayAWholeGame(*ana, *bo);
}

}  // namespace
