// The loopback service and its client: sign-in, matchmaking, invitations, match data,
// departures, leaderboards and achievements.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "NetworkFixture.h"
#include "net/Wire.h"

using namespace nettest;
using Kind = Event::Kind;

namespace {

// Both peers look for a random match; returns the match id after checking both sides.
std::string pair(Peer& a, const std::string& idA, Peer& b, const std::string& idB) {
    // An empty invite and an empty target ask for a random opponent; the callback only reports
    // whether the request was accepted, and the pairing itself arrives later as a MatchFound
    // event.
    a.client->findMatch("", "", [](bool ok, const std::string& e) { EXPECT_TRUE(ok) << e; });
    b.client->findMatch("", "", [](bool ok, const std::string& e) { EXPECT_TRUE(ok) << e; });
    const Event ma = a.take(Kind::MatchFound);
    const Event mb = b.take(Kind::MatchFound);
    EXPECT_EQ(ma.match, mb.match);
    EXPECT_EQ(ma.players, std::vector<std::string>{idB});
    EXPECT_EQ(mb.players, std::vector<std::string>{idA});
    EXPECT_EQ(ma.expected, 0);
    return ma.match;
}

}  // namespace

TEST_F(ServiceFixture, SignInRefusesASecondConnectionOfTheSamePlayer) {
    auto a = peer("ana");
    auto again = peer("");
    std::string error;
    // answer stays -1 until the callback runs; then the bool becomes 0 or 1, so the wait below can
    // tell "no reply yet" from "refused".
    int answer = -1;
    again->client->authenticate("ana", "Ana", "", [&](bool ok, const std::string& e) {
        answer = ok;
        error = e;
    });
    // pumpUntil keeps polling the second client until the callback has run, and fails the
    // assertion if it never does; a refusal leaves answer at 0 with a message naming the duplicate
    // sign-in.
    ASSERT_TRUE(pumpUntil([&] { again->client->poll(); }, [&] { return answer >= 0; }));
    EXPECT_EQ(answer, 0);
    EXPECT_NE(error.find("already signed in"), std::string::npos);
}

TEST_F(ServiceFixture, RequestsBeforeSignInAreRefused) {
    auto anon = peer("");
    int answer = -1;
    // The peer was created without signing in, so the service must refuse even a plain matchmaking
    // request.
    anon->client->findMatch("", "", [&](bool ok, const std::string&) { answer = ok; });
    ASSERT_TRUE(pumpUntil([&] { anon->client->poll(); }, [&] { return answer >= 0; }));
    EXPECT_EQ(answer, 0);
}

TEST_F(ServiceFixture, MatchmakingPairsTwoPlayersAndRelaysDataInOrder) {
    auto a = peer("ana");
    auto b = peer("bo");
    const std::string match = pair(*a, "ana", *b, "bo");
    // Fifty packets carry the index in their first and last byte, so loss, reordering or
    // truncation shows up as a mismatch at a known position.
    for (std::uint8_t i = 0; i < 50; ++i) {
        ASSERT_TRUE(a->client->sendToAll(match, {i, 0, 0, 0, 0, 0, 0, i}));
    }
    for (std::uint8_t i = 0; i < 50; ++i) {
        const Event d = b->take(Kind::Data);
        EXPECT_EQ(d.player, "ana");
        EXPECT_EQ(d.match, match);
        EXPECT_EQ(d.data, (std::vector<std::uint8_t>{i, 0, 0, 0, 0, 0, 0, i}));
    }
    EXPECT_TRUE(a->events.empty());  // nothing comes back to the sender
}

TEST_F(ServiceFixture, DataForAnotherMatchIsNotRelayed) {
    auto a = peer("ana");
    auto b = peer("bo");
    auto c = peer("cy");
    auto d = peer("di");
    const std::string ab = pair(*a, "ana", *b, "bo");
    const std::string cd = pair(*c, "cy", *d, "di");
    // The return value only says the bytes were written; the service decides whether anyone
    // receives them, and here no one in match ab may.
    EXPECT_TRUE(c->client->sendToAll(ab, {1, 2, 3}));  // written, but not c's match
    EXPECT_TRUE(c->client->sendToAll(cd, {4}));
    // d receiving the later packet shows that c's connection survived the send to a match it does
    // not belong to.
    EXPECT_EQ(d->take(Kind::Data).data, std::vector<std::uint8_t>{4});
    a->client->poll();
    b->client->poll();
    EXPECT_TRUE(a->events.empty());
    EXPECT_TRUE(b->events.empty());
}

TEST_F(ServiceFixture, LeavingOrClosingTellsTheOtherPlayer) {
    auto a = peer("ana");
    auto b = peer("bo");
    std::string match = pair(*a, "ana", *b, "bo");
    b->client->leaveMatch(match);
    Event s = a->take(Kind::PlayerState);
    EXPECT_EQ(s.player, "bo");
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.match, match);

    // Pairing the same two players again shows that leaving freed both of them for matchmaking.
    match = pair(*a, "ana", *b, "bo");
    // Destroying the peer closes its connection without any leave request, yet the opponent must
    // see the same state value as for an explicit leave.
    b.reset();  // the connection closes
    s = a->take(Kind::PlayerState);
    EXPECT_EQ(s.player, "bo");
    EXPECT_EQ(s.state, 2);
}

TEST_F(ServiceFixture, InvitationsMatchTheInvitedPlayerOrFailForTheSender) {
    auto a = peer("ana", "Ana");
    auto b = peer("bo");
    auto c = peer("cy");
    // c waits as a random seeker; a's targeted request below must not take c and must reach bo
    // alone.
    c->client->findMatch("", "", [](bool, const std::string&) {});  // a random seeker waits

    a->client->findMatch("", "bo", [](bool ok, const std::string&) { EXPECT_TRUE(ok); });
    const Event inv = b->take(Kind::Invitation);
    EXPECT_EQ(inv.player, "ana");
    EXPECT_EQ(inv.alias, "Ana");
    // Passing the invitation id as the first argument accepts it, and both sides then get
    // MatchFound naming only the other.
    b->client->findMatch(inv.invite, "", [](bool ok, const std::string&) { EXPECT_TRUE(ok); });
    EXPECT_EQ(a->take(Kind::MatchFound).players, std::vector<std::string>{"bo"});
    EXPECT_EQ(b->take(Kind::MatchFound).players, std::vector<std::string>{"ana"});

    // An invitation is used once.
    int answer = -1;
    b->client->findMatch(inv.invite, "", [&](bool ok, const std::string&) { answer = ok; });
    ASSERT_TRUE(pumpUntil([&] { b->client->poll(); }, [&] { return answer >= 0; }));
    EXPECT_EQ(answer, 0);

    // A declined invitation fails for its sender.
    a->client->findMatch("", "cy", [](bool, const std::string&) {});
    // Declining uses the id from cy's Invitation event; the sender learns of it through a
    // FindFailed event, not through its request callback.
    c->client->declineInvite(c->take(Kind::Invitation).invite);
    EXPECT_NE(a->take(Kind::FindFailed).error.find("declined"), std::string::npos);

    // Inviting someone who is not signed in fails at once.
    answer = -1;
    a->client->findMatch("", "nobody", [&](bool ok, const std::string&) { answer = ok; });
    ASSERT_TRUE(pumpUntil([&] { a->client->poll(); }, [&] { return answer >= 0; }));
    EXPECT_EQ(answer, 0);
}

TEST_F(ServiceFixture, PlayerLookupGivesAliasAndPhoto) {
    // The photo holds control and high bytes, so comparing it byte for byte checks that it crosses
    // the wire unchanged.
    const std::string png = "\x89PNG\r\n\x1a\nfake";
    auto a = peer("ana", "Ana", png);
    auto b = peer("bo");
    std::optional<std::vector<platform::network::PlayerInfo>> got;
    bool done = false;
    // The unknown id is left out of the answer, so one known id gives a list of one.
    b->client->lookupPlayers({"ana", "ghost"}, [&](auto r) {
        got = std::move(r);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { b->client->poll(); }, [&] { return done; }));
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].alias, "Ana");
    EXPECT_EQ((*got)[0].photo, png);

    done = false;
    b->client->lookupPlayers({"ghost"}, [&](auto r) {
        got = std::move(r);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { b->client->poll(); }, [&] { return done; }));
    // When no id is known, the answer is no list at all rather than an empty one.
    EXPECT_FALSE(got);
}

TEST_F(ServiceFixture, LeaderboardKeepsBestScoresRankedAndAchievementsPersist) {
    // The file name carries the process id so that concurrent runs do not share state; it is
    // removed first so the run starts with no scores.
    stateFile_ = (std::filesystem::temp_directory_path() /
                  ("xalvor-net-" + std::to_string(::getpid()) + ".json")).string();
    std::filesystem::remove(stateFile_);
    service_.reset();
    startService();
    {
        auto a = peer("ana", "Ana");
        auto b = peer("bo", "Bo");
        // Expected board: ana's best stays 57 although 12 is reported later, and bo's -3 is
        // replaced by 80, so bo ranks 1 and ana 2.
        a->client->reportScore("grp.classement", 57);
        a->client->reportScore("grp.classement", 12);  // lower: the best stays
        b->client->reportScore("grp.classement", -3);
        a->client->reportAchievement("grp.online1", 100.0);
        bool done = false;
        b->client->reportScore("grp.classement", 80, [&](bool ok) { done = ok; });
        ASSERT_TRUE(pumpUntil([&] { b->client->poll(); }, [&] { return done; }));
        done = false;
        // An answer to ana's later request is taken to mean that her earlier reports on the same
        // connection were handled before the service stops.
        a->client->loadAchievements([&](auto) { done = true; });  // after the reports above
        ASSERT_TRUE(pumpUntil([&] { a->client->poll(); }, [&] { return done; }));
    }
    // Stopping and restarting makes the reads below come from what the service kept, not from its
    // memory of this run.
    service_.reset();
    startService();  // same port and file

    auto a = peer("ana", "Ana");
    std::optional<platform::network::LeaderboardRead> read;
    bool done = false;
    a->client->loadScores("grp.classement", [&](auto r) {
        read = std::move(r);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { a->client->poll(); }, [&] { return done; }));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->scores.size(), 2u);
    EXPECT_EQ(read->scores[0].player, "bo");
    EXPECT_EQ(read->scores[0].value, 80);
    EXPECT_EQ(read->scores[0].rank, 1);
    // local is the reading player's own entry; here it is not in first place, at rank 2.
    ASSERT_TRUE(read->local);
    EXPECT_EQ(read->local->rank, 2);
    EXPECT_EQ(read->local->value, 57);

    std::optional<std::vector<platform::network::Achievement>> list;
    done = false;
    a->client->loadAchievements([&](auto l) {
        list = std::move(l);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { a->client->poll(); }, [&] { return done; }));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].id, "grp.online1");
    EXPECT_EQ((*list)[0].percent, 100.0);
    std::filesystem::remove(stateFile_);
}

TEST_F(ServiceFixture, GarbageClosesOnlyThatConnection) {
    auto a = peer("ana");
    // A raw socket bypasses the client so that the service receives bytes that are not a valid
    // request.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const char junk[] = "this is not json\n";
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process.
    ASSERT_GT(::send(fd, junk, sizeof junk - 1, MSG_NOSIGNAL), 0);
    char c;
    // recv returning 0 means the service closed this connection in an orderly way.
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);  // closed by the service
    ::close(fd);

    bool done = false;
    a->client->reportScore("grp.classement", 1, [&](bool ok) { done = ok; });
    // ana's connection must still be served after the other one was dropped.
    EXPECT_TRUE(pumpUntil([&] { a->client->poll(); }, [&] { return done; }));
}

TEST_F(ServiceFixture, LosingTheServiceFailsWaitingRequestsAndSaysSo) {
    auto a = peer("ana");
    service_.reset();
    // Destroying the service must produce a Lost event with a non-empty reason.
    const Event lost = a->take(Kind::Lost);
    EXPECT_FALSE(lost.error.empty());
    EXPECT_FALSE(a->client->connected());
    bool called = false, ok = true;
    a->client->reportScore("grp.classement", 1, [&](bool r) {
        called = true;
        ok = r;
    });
    EXPECT_FALSE(called);  // failures are told in poll(), never inside the request
    a->client->poll();
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // Unlike a send to a foreign match while connected, sending with no connection reports failure
    // at once.
    EXPECT_FALSE(a->client->sendToAll("m1", {1}));
}
