// What a new key costs the service: registrations are limited per address, per network and
// service-wide, photos are stored as the service's own small PNGs within a total, and
// registrations that never finished a match and hold nothing on record expire and free their
// aliases.

#include "Db.h"
#include "ServiceFixture.h"
#include "TestPng.h"
#include "server/Photo.h"

using namespace servertest;

TEST_F(ServiceTest, NewPlayersAreLimitedPerAddressAndServiceWideWhileKnownOnesSignIn) {
    options_.registrations = {1e-6, 3, 1e-6, 5};  // three per address, five in all
    start();
    std::vector<std::unique_ptr<RawClient>> local;
    for (int i = 0; i < 3; ++i) local.push_back(player("Local" + std::to_string(i)));
    const json perAddress = connect()->signIn("Local3");
    EXPECT_EQ(perAddress["reason"], "limit");
    EXPECT_NE(perAddress.value("error", "").find("this address"), std::string::npos) << perAddress;
    auto far0 = connect("127.0.0.2"), far1 = connect("127.0.0.3");
    EXPECT_TRUE(far0->signIn("Far0").value("ok", false));
    EXPECT_TRUE(far1->signIn("Far1").value("ok", false));
    const json serviceWide = connect("127.0.0.4")->signIn("Far2");
    EXPECT_EQ(serviceWide["reason"], "limit");
    EXPECT_NE(serviceWide.value("error", "").find("on the service"), std::string::npos) << serviceWide;
    EXPECT_EQ(count(dir_.file("network.db"), "SELECT count(*) FROM players"), 5);
    // A known key signs in from the limited address; honest players are matched and play.
    auto again = connect();
    EXPECT_TRUE(again->signIn("Local0", local[0]->key()).value("ok", false));
    EXPECT_TRUE(play(*again, *far0));
}

TEST_F(ServiceTest, OneNetworkTakesOnlyItsShareOfNewPlayersAndOtherNetworksStillRegister) {
    options_.registrations = {1e-6, 3, 1e-6, 12, 1e-6, 5};  // per address, in all, per network
    start();
    // Four addresses of one /24 try three new keys each: the network's share goes, no more.
    int registered = 0;
    json refused;
    for (int a = 1; a <= 4; ++a) {
        const std::string from = "127.0.1." + std::to_string(a);
        for (int k = 0; k < 3; ++k) {
            const json reply = connect(from.c_str())->signIn("Flood" + std::to_string(a * 10 + k));
            if (!reply.value("ok", false)) refused = reply;
            registered += reply.value("ok", false);
        }
    }
    EXPECT_EQ(registered, 5);
    EXPECT_EQ(refused["reason"], "limit");
    EXPECT_NE(refused.value("error", "").find("this network"), std::string::npos) << refused;
    // New players of other networks take the rest of the service's share, and play.
    std::vector<std::unique_ptr<RawClient>> honest;
    for (int n = 2; n < 9; ++n) {
        const std::string from = "127.0." + std::to_string(n) + ".1";
        honest.push_back(player("Honest" + std::to_string(n), "", from.c_str()));
    }
    const json full = connect("127.0.9.1")->signIn("Late");
    EXPECT_NE(full.value("error", "").find("on the service"), std::string::npos) << full;
    EXPECT_TRUE(play(*honest[0], *honest[1]));
}

// Once the service is down to its last registrations at once, they are shared out: the
// network that took the most waits, the log says so (a line a minute per network, the rest
// summed), and another network's newcomer registers; known keys sign in whatever their network.
TEST_F(ServiceTest, TheNetworkThatRegisteredMostWaitsWhileTheLastRegistrationsAreShared) {
    options_.registrations = {1e-6, 100, 1e-6, 10, 1e-6, 100, 5};  // 10 in all, the last 5 shared
    options_.logInterval = 60s;
    start();
    std::vector<net::KeyPair> flood;
    json held;
    for (int i = 1; i <= 10 && held.empty(); ++i) {
        auto c = connect(("127.0.1." + std::to_string(i)).c_str());
        const json reply = c->signIn("Flood" + std::to_string(i));
        if (reply.value("ok", false)) {
            flood.push_back(c->key());
        } else {
            held = reply;
        }
    }
    // Ten down to four: below the five shared, and no more left than the network took.
    EXPECT_EQ(flood.size(), 6u);
    EXPECT_EQ(held["reason"], "limit");
    EXPECT_NE(held.value("error", "").find("from this network while the service is short"), std::string::npos)
        << held;
    EXPECT_EQ(connect("127.0.1.20")->signIn("Flood20").value("reason", ""), "limit");
    EXPECT_TRUE(connect("127.0.2.1")->signIn("Other").value("ok", false));
    EXPECT_TRUE(connect("127.0.1.1")->signIn("Flood1", flood[0]).value("ok", false));
    EXPECT_EQ(logged("(not signed in) 127.0.1.7: new players of 127.0.1.0/24 held back: it registered about 6 "
                     "lately (a count halving each hour), more than its share of the service's last 5 at once; 4 left"),
              1u);
    service_->stop();
    EXPECT_EQ(logged("127.0.1.0/24: 1 more like \"new players held back\""), 1u);
}

// Sign-ins of new keys sent together, all checked before storage answers any: each takes its
// registration when it is admitted, so that the burst registers no more than each limit allows
// and the last registrations stay shared with the other networks.
TEST_F(ServiceTest, NewKeysSigningInTogetherPassNoRegistrationLimit) {
    options_.registrations = {1e-6, 100, 1e-6, 30, 1e-6, 15, 10};  // 15 per network, 30 in all, 10 shared
    start();
    constexpr int kNetworks = 3, kAddresses = 17;
    std::vector<std::unique_ptr<RawClient>> burst;
    std::vector<json> logins;
    for (int n = 0; n < kNetworks; ++n) {
        for (int a = 1; a <= kAddresses; ++a) {
            burst.push_back(connect(("127.0." + std::to_string(10 + n) + "." + std::to_string(a)).c_str()));
            logins.push_back(burst.back()->login(*net::generateKeyPair(), "Burst" + std::to_string(burst.size())));
            logins.back()["rid"] = 1;
        }
    }
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i]->send(logins[i]);
    int registered[kNetworks] = {};
    for (std::size_t i = 0; i < burst.size(); ++i) {
        const auto reply = burst[i]->event("reply");
        ASSERT_TRUE(reply) << i;
        registered[i / kAddresses] += reply->value("ok", false);
    }
    for (int n = 0; n < kNetworks; ++n) EXPECT_LE(registered[n], 15) << n;
    const int all = registered[0] + registered[1] + registered[2];
    EXPECT_GE(all, 20);  // what is not shared goes to whoever comes first
    EXPECT_LT(all, 30);
    // Another network's newcomer gets one of the shared registrations at once.
    EXPECT_TRUE(connect("127.0.20.1")->signIn("Other").value("ok", false));
    EXPECT_EQ(count(dir_.file("network.db"), "SELECT count(*) FROM players"), all + 1);
}

// A registration taken for a sign-in is given back when no key was registered: a known key, a
// taken alias, a connection that closed before storage answered.
TEST_F(ServiceTest, ASignInThatRegistersNoKeyGivesItsRegistrationBack) {
    options_.registrations = {1e-6, 1, 1e-6, 100};  // one new player per address
    start();
    auto taken = player("Taken", "", "127.0.3.1");
    const char* from = "127.0.3.2";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(connect(from)->signIn("Taken", taken->key()).value("ok", false)) << i;
    EXPECT_EQ(connect(from)->signIn("Taken")["reason"], "alias-taken");
    {
        auto gone = connect(from);
        gone->send(gone->login(*net::generateKeyPair(), "Taken"));
    }
    // Until storage answers the closed one, its registration is out; then it comes back.
    EXPECT_TRUE(eventually([&] { return connect(from)->signIn("Fresh").value("ok", false); }));
    const json past = connect(from)->signIn("Late");
    EXPECT_NE(past.value("error", "").find("this address"), std::string::npos) << past;
}

TEST_F(ServiceTest, PhotosComeBackReencodedWithinTheDrawnSizeAndTheirTotalIsCapped) {
    options_.photoSpace = 100 * 1024;
    start();
    const std::string noisy = makePng(200, 200);
    auto wide = player("Wide", makePng(1200, 300, false)), grainy = player("Grainy", noisy);
    EXPECT_TRUE(wide->photoReply.value("ok", false)) << wide->photoReply;
    EXPECT_TRUE(grainy->photoReply.value("ok", false)) << grainy->photoReply;
    auto looker = player("Looker");
    looker->ask({{"op", "leave"}, {"match", pair(*looker, *wide)}});
    looker->ask({{"op", "leave"}, {"match", pair(*looker, *grainy)}});
    const json seen = looker->ask({{"op", "players"}, {"ids", {wide->id, grainy->id}}});
    ASSERT_EQ(seen["players"].size(), 2u) << seen;
    std::map<std::string, std::string> photos;
    for (const auto& p : seen["players"]) photos[p["id"]] = *net::fromBase64(p["photo"].get<std::string>());
    // Wider than the default player picture: scaled to its side, aspect kept.
    EXPECT_EQ(pngSize(photos[wide->id]), std::pair(unsigned(server::limits::kPhotoSide), 70u));
    // Noise that would not fit the stored size at its own: made smaller until it does.
    const auto [w, h] = pngSize(photos[grainy->id]);
    EXPECT_TRUE(w == h && w > 50 && w < 200) << w << "x" << h;
    EXPECT_LE(photos[grainy->id].size(), server::limits::kStoredPhoto);
    EXPECT_NE(photos[grainy->id], noisy);

    // What is not a photo the service can read is refused, and the player plays on.
    std::string broken = noisy.substr(0, 60) + std::string(400, 'x');
    struct Case {
        const char* name;
        std::string photo;
    };
    const Case refused[] = {
        {"not a PNG", "GIF89a"},
        {"broken after the header", broken},
        {"too many pixels for its bytes", makePng(server::limits::kDecodeSide + 1, 1, false)},
    };
    for (const auto& c : refused) {
        auto p = player(std::string("Bad ") + c.name, c.photo);
        EXPECT_EQ(p->photoReply["reason"], "bad-photo") << c.name << ": " << p->photoReply;
    }
    // The photo is the first request after sign-in, or none.
    EXPECT_EQ(looker->ask({{"op", "photo"}, {"photo", net::toBase64(makePng(8, 8))}})["reason"], "refused");

    // Photos fill the space they have; past it they are refused and their players play on.
    const std::size_t each = photos[grainy->id].size();
    std::size_t used = photos[wide->id].size() + each;
    std::vector<std::unique_ptr<RawClient>> more;
    for (int i = 0; used + each <= options_.photoSpace; ++i, used += each) {
        more.push_back(player("More" + std::to_string(i), noisy));
        EXPECT_TRUE(more.back()->photoReply.value("ok", false)) << more.back()->photoReply;
    }
    auto late = player("Late", noisy);
    EXPECT_EQ(late->photoReply["reason"], "limit");
    EXPECT_EQ(late->photoReply["error"], "the game network has no room for more photos");
    EXPECT_TRUE(play(*late, *looker));
}

TEST_F(ServiceTest, NewPhotosAreDecodedAtABoundedRateAndAnUnchangedOneIsTakenAsItIs) {
    options_.photos.sourceBurst = 2;
    options_.photos.perSource = 1e-6;
    start();
    const auto anaKey = *net::generateKeyPair();
    const std::string anaPhoto = makePng(30, 30);
    auto ana = connect();
    ana->signIn("Ana", anaKey, anaPhoto);
    auto bo = player("Bo", makePng(31, 31)), cy = player("Cy", makePng(32, 32));
    EXPECT_TRUE(ana->photoReply.value("ok", false));
    EXPECT_TRUE(bo->photoReply.value("ok", false));
    EXPECT_EQ(cy->photoReply["reason"], "rate");
    auto again = connect();
    again->signIn("Ana", anaKey, anaPhoto);
    EXPECT_TRUE(again->photoReply.value("ok", false)) << again->photoReply;
    auto di = connect("127.0.0.2");
    di->signIn("Di", std::nullopt, makePng(32, 32));
    EXPECT_TRUE(di->photoReply.value("ok", false));
    EXPECT_TRUE(play(*cy, *di));
}

TEST_F(ServiceTest, ExpiryTakesOnlyRegistrationsWithNoFinishedMatchAndNothingOnRecord) {
    options_.expireDays = 10;  // matches below last far less than options_.finishedMatch
    start();
    const json score{{"op", "report"}, {"board", "grp.classement"}, {"value", 5}};
    const auto winnerKey = *net::generateKeyPair();
    {
        auto idle = player("Idle");
        auto scorer = player("Scorer");
        EXPECT_TRUE(scorer->ask(score).value("ok", false));
        auto achiever = player("Achiever");
        EXPECT_TRUE(achiever->ask({{"op", "achieve"}, {"id", "grp.online1"}, {"percent", 100}}).value("ok", false));
        // A match won by forfeit at once: the winner reports its result, the quitter nothing.
        auto winner = connect();
        ASSERT_TRUE(winner->signIn("Winner", winnerKey).value("ok", false));
        auto quitter = player("Quitter");
        const std::string match = pair(*winner, *quitter);
        EXPECT_TRUE(quitter->ask({{"op", "leave"}, {"match", match}}).value("ok", false));
        EXPECT_TRUE(winner->event("state"));
        EXPECT_TRUE(winner->ask(score).value("ok", false));
        // A short match played out, each side reporting.
        auto a = player("Short1"), b = player("Short2");
        EXPECT_TRUE(play(*a, *b));
        EXPECT_TRUE(a->ask(score).value("ok", false));
        EXPECT_TRUE(b->ask(score).value("ok", false));
    }
    service_.reset();
    const std::string db = dir_.file("network.db");
    // A match that ended with a result is finished for whoever reported it, however short
    // (within one network: all the players here come from one address).
    EXPECT_EQ(count(db, "SELECT count(*) FROM players WHERE finished <> 0"), 3);
    EXPECT_EQ(count(db, "SELECT count(*) FROM players WHERE finished <> 0 AND alias IN ('Winner', 'Short1', 'Short2')"), 3);
    // All were last seen eleven days ago; only those with nothing to keep go.
    ASSERT_TRUE(write(db, "UPDATE players SET seen = seen - 11 * 86400"));
    start();
    EXPECT_TRUE(eventually([&] { return logged("removed 2 players") == 1; })) << count(db, "SELECT count(*) FROM players");
    for (const char* gone : {"Idle", "Quitter"}) {
        EXPECT_TRUE(connect()->signIn(gone).value("ok", false)) << gone;  // by another key
    }
    for (const char* kept : {"Scorer", "Achiever", "Winner", "Short1", "Short2"}) {
        EXPECT_EQ(connect()->signIn(kept)["reason"], "alias-taken") << kept;
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM scores"), 4);
    EXPECT_EQ(count(db, "SELECT count(*) FROM achievements"), 1);
    auto winner = connect();
    ASSERT_TRUE(winner->signIn("Winner", winnerKey).value("ok", false));
    EXPECT_EQ(winner->ask({{"op", "scores"}, {"board", "grp.classement"}})["local"]["value"], 5);
}
