// A match peer written from docs/network-protocol.md ("Match data: the game's messages") alone:
// it keeps its own board, turn, round wins and starting side, and sends and reads the 8-byte
// match messages as the document says (its link and sign-in are the tests' raw client). Through
// the real service it plays the real headless game, with its own data folder: a whole match (the
// draw, a round won on a line, a drawn round and its echo, a round lost, a round won on the
// game's time-out), its rematch and a second match given up; a match after "no draw" whose
// rematch the game asks for, left by the peer; a first column sent with the draw; and two "no
// draw"s, on an invitation. The game agrees at every step.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "TwoGames.h"
#include "app/words/NetworkWords.h"
#include "net/Crypto.h"
#include "net/Wire.h"
#include "server/RawClient.h"

namespace {

using servertest::json;
using servertest::RawClient;
using namespace std::chrono_literals;

// ---- the match message: 8 bytes, two little-endian unsigned 32-bit words, type 0 then number --

std::string Encode(std::uint32_t number) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((number >> (8 * i)) & 0xff);
    return net::toBase64(bytes);
}

// The number of a message; nothing for fewer than 8 bytes or a type other than 0.
std::optional<std::uint32_t> Decode(const std::string& data) {
    const auto bytes = net::fromBase64(data);
    if (!bytes || bytes->size() < 8) return std::nullopt;
    std::array<std::uint32_t, 2> word{};
    for (int i = 0; i < 8; ++i) word[i / 4] |= std::uint32_t(std::uint8_t((*bytes)[i])) << (8 * (i % 4));
    if (word[0] != 0) return std::nullopt;
    return word[1];
}

constexpr std::uint32_t kEightAfterLine = 8, kRematch = 10, kTimeOut = 11, kGiveUp = 14;

enum class Round { Going, Mine, Theirs, Drawn };

// The peer: one side of the match, as the document describes a device.
class Peer {
public:
    RawClient link;
    std::string match, opponent;
    int mine = 0, theirs = 0;  // round wins in this match
    bool iBegin = false;       // this side begins the current round
    bool myTurn = false;

    // Looks for a random opponent; false when no match comes within 10 s.
    bool Find() {
        if (link.ask({{"op", "find"}}, 10s).value("ok", false) != true) return false;
        const auto m = link.event("match", 10s);
        if (!m) return false;
        match = (*m)["match"];
        opponent = (*m)["players"][0];
        return true;
    }

    void Send(std::uint32_t number) {
        link.send({{"op", "send"}, {"match", match}, {"data", Encode(number)}});
    }

    // The next match message of this match; pings are answered, a `state` 2 ends the wait.
    std::optional<std::uint32_t> Receive(servertest::Ms timeout = 15s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<servertest::Ms>(end - std::chrono::steady_clock::now());
            const auto j = link.next(left);
            if (!j) return std::nullopt;
            const std::string ev = j->value("ev", "");
            if (ev == "ping") link.send({{"op", "pong"}});
            if (ev == "state" && j->value("match", "") == match) return std::nullopt;
            if (ev != "data" || j->value("match", "") != match) continue;
            if (const auto n = Decode(j->value("data", ""))) return n;
        }
        return std::nullopt;
    }

    // The starting-side draw: sends `draw` and reads the game's. The greater number begins;
    // 0 ("no draw") lets the other side begin; equal draws: the greater player id begins.
    std::optional<bool> Draw(std::uint32_t draw) {
        Send(draw);
        const auto theirs = Receive();
        if (!theirs || (*theirs != 0 && *theirs < 100)) return std::nullopt;
        iBegin = *theirs == draw ? link.id > opponent : draw > *theirs;
        NewRound(Round::Drawn);
        return iBegin;
    }

    // This side drops a token in `column` (1 is the leftmost): the column goes out at once.
    Round Play(int column) {
        Send(static_cast<std::uint32_t>(column));
        const Round r = Drop(column, 1);
        if (r == Round::Drawn) echo_ = column;  // the game sends it back
        myTurn = false;
        return r;
    }

    // A move code of the game: a column or a time-out in its turn; anything else changes
    // nothing (the 8 after this side's line, the echo after a full board made here).
    Round Take(std::uint32_t code) {
        if (code >= 1 && code <= 7 && echo_ == static_cast<int>(code)) {
            echo_.reset();
            return Round::Going;
        }
        if (myTurn) return Round::Going;
        if (code == kTimeOut) return Won(Round::Mine);
        if (code < 1 || code > 7) return Round::Going;
        const Round r = Drop(static_cast<int>(code), 2);
        if (r == Round::Theirs && theirs < 2) Send(kEightAfterLine);
        if (r == Round::Drawn) Send(code);  // the echo of the last column
        myTurn = r == Round::Going;
        return r;
    }

    // The next round: the starting side changes after a round with a winner, stays after a draw.
    void NewRound(Round last) {
        if (last == Round::Mine || last == Round::Theirs) iBegin = !iBegin;
        if (mine == 2 || theirs == 2) mine = theirs = 0;  // a new match
        cells_ = {};
        tokens_ = 0;
        myTurn = iBegin;
    }

private:
    // A token of side `who` (1 this side, 2 the game) into `column`: the round's outcome.
    Round Drop(int column, int who) {
        auto& c = cells_[static_cast<std::size_t>(column - 1)];
        int row = 0;
        while (row < 6 && c[static_cast<std::size_t>(row)] != 0) ++row;
        if (row == 6) return Round::Going;  // a full column is no move
        c[static_cast<std::size_t>(row)] = who;
        ++tokens_;
        if (Line(column - 1, row, who)) return Won(who == 1 ? Round::Mine : Round::Theirs);
        return tokens_ == 42 ? Round::Drawn : Round::Going;
    }
    Round Won(Round r) {
        ++(r == Round::Mine ? mine : theirs);
        myTurn = false;
        return r;
    }
    bool Line(int c, int r, int who) const {
        for (const auto& [dc, dr] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
            int n = 1;
            for (const int s : {1, -1}) {
                for (int x = c + s * dc, y = r + s * dr; x >= 0 && x < 7 && y >= 0 && y < 6 &&
                                                         cells_[std::size_t(x)][std::size_t(y)] == who;
                     x += s * dc, y += s * dr)
                    ++n;
            }
            if (n >= 4) return true;
        }
        return false;
    }

    std::array<std::array<int, 6>, 7> cells_{};
    int tokens_ = 0;
    std::optional<int> echo_;
};

class DocumentedClient : public twogames::Fixture {
protected:
    // Ana's game plays `column` once its clock runs, then runs until `until` holds.
    void AnaPlays(int column, const std::string& until = "until EtapeJeu 11 10") {
        ana->send("until EtapeJeu 10 20");
        ana->send(TapColumn(column));
        ana->send(until);
    }
    // The peer's move reaches Ana's board (its `tokens`-th token). The first column of a round comes while Ana's game ends the last one or counts down:
    // it waits there, and `until` runs that time at full speed (`first`).
    void PeerPlays(int column, int tokens, Round expected = Round::Going, bool first = false) {
        EXPECT_EQ(doc.Play(column), expected) << "column " << column;
        ana->send((first ? "until NombreJetons " : "await NombreJetons ") + std::to_string(tokens) + " 30");
    }
    // The peer reads Ana's next message, which must be `code`, and takes it.
    Round PeerReads(std::uint32_t code) {
        const auto n = doc.Receive();
        EXPECT_EQ(n, code) << ana->process->errors();
        return n ? doc.Take(*n) : Round::Going;
    }
    json Dump() {
        json d = ana->dump();
        if (d.is_null()) ADD_FAILURE() << "no dump";
        return d.is_null() ? json::object({{"fields", json::object()}}) : d;
    }


    // The service, Ana's game and the peer, paired at random; Ana's game waits for the draw
    // (when `attend`; otherwise it stops once it has sent its own).
    void Pair(bool attend = true) {
        StartService({});
        if (HasFatalFailure() || IsSkipped()) return;
        ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
        SignIn(*ana);
        ASSERT_TRUE(doc.link.connect(static_cast<std::uint16_t>(port_)));
        ASSERT_EQ(doc.link.signIn("Doc").value("ok", false), true);
        ana->send(TapOnline());
        ana->send("frames 10");
        ASSERT_TRUE(doc.Find()) << ana->process->errors();
        ana->send(attend ? "await scene JeuOnline 30" : "await JoueursCharges 1 30");
    }
    // Pairs the players with Ana's game stopped once it has sent its draw, and sends the
    // greatest draw there is, so that the peer begins; Ana's game has not read it yet.
    void PairAndOutdraw() {
        Pair(false);
        if (HasFatalFailure() || IsSkipped()) return;
        const auto theirs = doc.Receive();
        ASSERT_TRUE(theirs && *theirs >= 100) << ana->process->errors();
        ASSERT_FALSE(Dump().is_null());  // Ana's game has stopped, its draw sent
        doc.Send(0xffffffffu);
    }
    // Taps the button under Ana's board (Restart, or its answer to a rematch request).
    void AnaTapsRestart() {
        const json d = Dump();
        for (const auto& n : d["nodes"]) {
            if (n.value("name", "") == "BoutonRejouer") ana->send(Tap(n["x"].get<double>(), n["y"].get<double>()));
        }
    }

    std::unique_ptr<twogames::Game> ana;
    Peer doc;
};

TEST_F(DocumentedClient, PlaysAWholeMatchItsRematchAndGivesUp) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;

    // The draw: the greatest number there is, so the peer begins round 1. Its first column,
    // sent once the game has opened its board, waits there for the countdown's end.
    ASSERT_EQ(doc.Draw(0xffffffffu), true);
    auto d = Dump();  // the board is open
    EXPECT_EQ(d["fields"]["Debut"], 1);
    EXPECT_EQ(d["fields"]["DureeTimer"], 20);

    // Round 1: the peer's four in column 7 against Ana's column 1; the game answers 8.
    PeerPlays(7, 1, Round::Going, true);
    for (int i = 1; i < 4; ++i) {
        AnaPlays(1);
        EXPECT_EQ(PeerReads(1), Round::Going);
        PeerPlays(7, 2 * i + 1, i == 3 ? Round::Mine : Round::Going);
    }
    ana->send("until ScoreAdversaire 1 10");
    EXPECT_EQ(PeerReads(kEightAfterLine), Round::Going);
    doc.NewRound(Round::Mine);
    ASSERT_FALSE(doc.iBegin);

    // Round 2, Ana begins and wins on column 1; the peer answers 8.
    for (int i = 0; i < 3; ++i) {
        AnaPlays(1);
        EXPECT_EQ(PeerReads(1), Round::Going);
        PeerPlays(7, 2 * i + 2);
    }
    AnaPlays(1, "until ScoreJoueur 1 10");
    EXPECT_EQ(PeerReads(1), Round::Theirs);
    doc.NewRound(Round::Theirs);
    ASSERT_TRUE(doc.iBegin);

    // Round 3, the peer begins, its first column sent a second after its 8 (Ana's game has
    // moved on to the next round); Ana's 20 s run out: code 11, and the peer wins the match.
    ana->send("until EtatManche 3 10");
    Dump();
    PeerPlays(4, 1, Round::Going, true);
    ana->send("until PartiePerdue 1 30");
    EXPECT_EQ(PeerReads(kTimeOut), Round::Mine);
    EXPECT_EQ(doc.mine, 2);
    d = Dump();
    EXPECT_EQ(d["fields"]["PartiePerdue"], 1);
    EXPECT_EQ(d["fields"]["PartieGagnee"], 0);
    EXPECT_EQ(d["fields"]["Score1"], 1);  // Ana's one point, of her line in round 2
    EXPECT_EQ(d["fields"]["Score2"], 2);  // the peer's line and time-out win

    // The rematch: the peer asks, Ana's player accepts; the game sends 10 twice.
    doc.Send(kRematch);
    ana->send("await RejouerAdversaire 1 30");
    AnaTapsRestart();
    ana->send("until EtatManche 3 10");
    EXPECT_EQ(doc.Receive(), kRematch);
    EXPECT_EQ(doc.Receive(), kRematch);
    doc.NewRound(Round::Mine);
    ASSERT_FALSE(doc.iBegin);  // round 3 was the peer's: Ana begins the new match

    // The new match's first move, then the peer gives up: Ana wins it, with a bonus point.
    AnaPlays(4);
    EXPECT_EQ(PeerReads(4), Round::Going);
    doc.Send(kGiveUp);
    ana->send("await PartieTerminee 1 30");
    ana->send("frames 90");  // the award
    d = Dump();
    EXPECT_EQ(d["fields"]["AttenteAdversaire"], 3);
    EXPECT_EQ(d["fields"]["Score1"], 2);
    // The service holds the score the game reported (stored a moment after it was sent).
    json best = json::object();
    for (int i = 0; i < 50 && best.value("value", 0) != 2; ++i) {
        const json scores = doc.link.ask({{"op", "scores"}, {"board", "grp.classement"}}, 10s);
        ASSERT_TRUE(scores.contains("scores")) << scores;
        if (!scores["scores"].empty()) best = scores["scores"][0];
        if (best.value("value", 0) != 2) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(best.value("alias", ""), "Ana");
    EXPECT_EQ(best.value("value", 0), 2);
    doc.link.send({{"op", "leave"}, {"match", doc.match}});
}

// The peer begins a round that fills the board with no line; Ana's game plays the 42nd token
// and the peer sends it back, which the game takes as the echo, not as a move. The peer begins
// the next round too, and its first column is played on Ana's board.
TEST_F(DocumentedClient, EchoesTheLastColumnOfAFullBoard) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(doc.Draw(0xffffffffu), true);
    Dump();  // the board is open
    const int draw[42] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 5, 4, 4,
                          4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7};
    for (int k = 0; k < 42; k += 2) {
        PeerPlays(draw[k], k + 1, Round::Going, k == 0);
        const bool last = k == 40;
        AnaPlays(draw[k + 1], last ? "until EchoAttendu 7 10" : "until EtapeJeu 11 10");
        ASSERT_EQ(PeerReads(static_cast<std::uint32_t>(draw[k + 1])), last ? Round::Drawn : Round::Going)
            << "move " << k + 2;
    }
    ana->send("await EchoAttendu 0 30");  // the echo has come
    ana->send("until EtatManche 3 10");
    auto d = Dump();
    EXPECT_EQ(d["fields"]["ScoreJoueur"], 0);
    EXPECT_EQ(d["fields"]["ScoreAdversaire"], 0);
    doc.NewRound(Round::Drawn);
    ASSERT_TRUE(doc.iBegin);  // the same side begins again

    PeerPlays(4, 1, Round::Going, true);
    ana->send("until EtapeJeu 10 20");
    d = Dump();
    EXPECT_EQ(d["fields"]["HauteurColonne4"], 1);
    EXPECT_EQ(d["fields"]["HauteurColonne7"], 0);
}

// The peer sends "no draw", so Ana's game begins; both rounds end on Ana's time-outs. Ana's
// player asks for the rematch, the peer accepts, and in the new match the peer leaves: the game
// ends it as the peer's disconnection, in Ana's favour.
TEST_F(DocumentedClient, DrawsNothingAcceptsTheGamesRematchAndLeaves) {
    Pair();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(doc.Draw(0), false);
    EXPECT_EQ(Dump()["fields"]["Debut"], 0);

    ana->send("until ScoreAdversaire 1 30");
    EXPECT_EQ(PeerReads(kTimeOut), Round::Mine);
    doc.NewRound(Round::Mine);
    ASSERT_TRUE(doc.iBegin);
    ana->send("until EtatManche 3 10");  // a second after the round's end
    Dump();
    PeerPlays(5, 1, Round::Going, true);
    ana->send("until PartiePerdue 1 30");
    EXPECT_EQ(PeerReads(kTimeOut), Round::Mine);
    EXPECT_EQ(doc.mine, 2);

    AnaTapsRestart();
    EXPECT_EQ(doc.Receive(), kRematch);
    doc.Send(kRematch);
    ana->send("await EtatManche 3 30");
    EXPECT_EQ(doc.Receive(), kRematch);  // the new match starts on Ana's side
    doc.NewRound(Round::Mine);
    ASSERT_FALSE(doc.iBegin);

    AnaPlays(3);
    EXPECT_EQ(PeerReads(3), Round::Going);
    doc.link.send({{"op", "leave"}, {"match", doc.match}});
    ana->send("await PartieTerminee 1 30");
    const json d = Dump();
    EXPECT_EQ(d["fields"]["AttenteAdversaire"], 3);
    EXPECT_EQ(d["fields"]["PointsJoueur"], 1);  // the point for the opponent gone
}

// The peer begins and sends its first column right behind its draw, which reach the game while
// it is busy: it reads both in one go, before it opens its board. The column waits for the
// board and is played when the countdown ends.
TEST_F(DocumentedClient, AFirstColumnSentWithTheDrawIsPlayedOnceTheBoardIsOpen) {
    PairAndOutdraw();
    if (HasFatalFailure() || IsSkipped()) return;
    doc.Send(7);
    std::this_thread::sleep_for(300ms);  // both wait for Ana's game to read them
    ana->send("await scene JeuOnline 30");
    ana->send("until EtapeJeu 10 20");  // Ana's turn: the peer's column has been played
    const auto d = Dump();
    EXPECT_EQ(d["fields"]["Debut"], 1);
    EXPECT_EQ(d["fields"]["HauteurColonne7"], 1);
    EXPECT_EQ(d["fields"]["NombreJetons"], 1);
}

// The peer draws and leaves as the doors open on the board: the departure reaches the game
// before its board is open, and the board still ends the match at once, without waiting out
// its silence watch.
TEST_F(DocumentedClient, ADepartureRightAfterTheDrawEndsTheMatchOnceTheBoardIsOpen) {
    PairAndOutdraw();
    if (HasFatalFailure() || IsSkipped()) return;
    std::this_thread::sleep_for(300ms);
    ana->send("frames 30");  // the doors start to open on the board
    doc.link.send({{"op", "leave"}, {"match", doc.match}});
    std::this_thread::sleep_for(300ms);
    ana->send("frames 2");
    ana->send("await scene JeuOnline 30");
    ana->send("until PartieTerminee 1 20");
    const json d = Dump();
    EXPECT_EQ(d["fields"]["PartieTerminee"], 1);
    EXPECT_EQ(d["fields"]["AttenteAdversaire"], 3);
}

// Both sides send "no draw": the peer invites Ana, whose game accepts without its player having
// touched Online, so it has no draw either. Equal draws go to the greater player id on both
// sides; the peer here is the one with the greater id, which the game once took for its own
// turn too.
TEST_F(DocumentedClient, TwoNoDrawsGoToTheGreaterPlayerId) {
    StartService({});
    if (HasFatalFailure() || IsSkipped()) return;
    ana = StartGame("Ana", "127.0.0.1:" + std::to_string(port_));
    SignIn(*ana);
    ASSERT_FALSE(ana->dump().is_null());  // signed in
    const std::string anaId = PlayerId("Ana");
    // A peer whose id is greater than Ana's: a key's id is its hash's, so fresh keys are drawn
    // here until one's is (a few tries, unless Ana's is among the very greatest).
    std::optional<net::KeyPair> greater;
    for (int i = 0; i < 100'000 && !greater; ++i) {
        auto key = net::generateKeyPair();
        ASSERT_TRUE(key);
        if (net::playerId(key->publicKey) > anaId) greater = *key;
    }
    ASSERT_TRUE(greater) << anaId;
    ASSERT_TRUE(doc.link.connect(static_cast<std::uint16_t>(port_)));
    ASSERT_EQ(doc.link.signIn("Doc", *greater).value("ok", false), true);
    ASSERT_GT(doc.link.id, anaId);
    const json found = doc.link.ask({{"op", "find"}, {"to", anaId}});
    ASSERT_EQ(found.value("ok", false), true) << found;
    ana->send("await alert " + std::string(app::networkWords(1).invitation) + " 30");
    ana->send("alert 1");  // Accept
    ana->send("await scene JeuOnline 30");
    const auto m = doc.link.event("match", 30s);
    ASSERT_TRUE(m) << ana->process->errors();
    doc.match = (*m)["match"];
    doc.opponent = (*m)["players"][0];
    ASSERT_EQ(doc.opponent, anaId);
    ASSERT_EQ(doc.Draw(0), true);  // Ana's game sent 0 too
    EXPECT_EQ(Dump()["fields"]["Debut"], 1);  // the peer begins on Ana's board as well
}

}  // namespace
