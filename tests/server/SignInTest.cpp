// Sign-in with a key: the right signature, a wrong one, aliases taken in another case or
// normal form, the same key signing in again (under its alias or renamed), and signing in on a
// full disk.

#include <sys/resource.h>

#include <csignal>

#include "ServiceFixture.h"

using namespace servertest;

TEST_F(ServiceTest, KeySignInGivesAStableIdAndRefusesWrongSignatures) {
    start();
    const auto key = net::generateKeyPair();
    std::string firstId;
    {
        auto a = connect();
        const json ok = a->signIn("Ana", key);
        ASSERT_TRUE(ok.value("ok", false)) << ok.dump();
        EXPECT_EQ(ok["alias"], "Ana");
        firstId = ok["id"];
    }
    auto again = connect();
    EXPECT_EQ(again->signIn("Ana", key)["id"], firstId);  // same key, same player

    // Signed by another key, or for another connection's nonce: refused.
    auto thief = connect();
    json forged = thief->login(*net::generateKeyPair(), "Eve");
    forged["key"] = net::toBase64(key->publicKey);
    EXPECT_EQ(thief->ask(forged)["reason"], "bad-signature");
    auto replay = connect();
    json stale = again->login(*key, "Ana");  // again's nonce, already used there
    EXPECT_EQ(replay->ask(stale)["reason"], "bad-signature");
    EXPECT_EQ(logged("bad-signature"), 2u);
    // Requests before a sign-in are refused.
    EXPECT_EQ(thief->ask({{"op", "find"}})["reason"], "not-signed-in");
}

TEST_F(ServiceTest, AliasIsUniqueWhateverItsCaseOrNormalForm) {
    start();
    auto ana = player("Ana");
    for (const char* taken : {"ana", "ANA", "\xef\xbc\xa1\xef\xbd\x8e\xef\xbd\x81" /* fullwidth */}) {
        auto other = connect();
        const json reply = other->signIn(taken);
        EXPECT_EQ(reply["reason"], "alias-taken") << taken;
        EXPECT_FALSE(reply.value("error", "").empty());
    }
    EXPECT_EQ(connect()->signIn(" Ana ")["reason"], "bad-alias");  // no new alias has spaces at its ends
    // Composed and decomposed forms of one alias are one alias.
    auto rene = player("Ren\xc3\xa9");
    EXPECT_EQ(connect()->signIn("Rene\xcc\x81")["reason"], "alias-taken");
    for (const std::string& bad : std::vector<std::string>{"", "   ", "tab\there", std::string(65, 'a')}) {
        EXPECT_EQ(connect()->signIn(bad)["reason"], "bad-alias") << bad;
    }
    // Invalid UTF-8 is no message of this protocol at all.
    auto garbled = connect();
    std::string line = garbled->login(*net::generateKeyPair(), "ALIAS").dump();
    line.replace(line.find("ALIAS"), 5, "\xff\xfe");
    garbled->sendRaw(line + "\n");
    EXPECT_TRUE(garbled->closedByPeer());
    // The holder itself may change the case of its alias.
    auto anaAgain = connect();
    EXPECT_TRUE(anaAgain->signIn("ANA", ana->key()).value("ok", false));
}

TEST_F(ServiceTest, SigningInAgainReplacesTheOlderConnection) {
    start();
    auto first = player("Ana");
    auto b = player("Bo");
    pair(*first, *b);
    auto second = connect();
    ASSERT_TRUE(second->signIn("Ana", first->key()).value("ok", false));
    json bye;
    EXPECT_TRUE(first->closedByPeer(3s, &bye));
    EXPECT_EQ(bye["reason"], "replaced");
    EXPECT_EQ(b->event("state").value_or(json())["state"], 2);  // its match ended
    EXPECT_TRUE(second->ask({{"op", "achievements"}}).value("ok", false));
}

// The reply names the alias a sign-in replaced, and only when it replaced one: a new key, or a
// known key under its stored alias, gets no "was"; a known key under another alias (another
// case counts) gets the alias it held, and the next sign-in under the new one none again.
TEST_F(ServiceTest, TheReplySaysWhichAliasASignInRenamed) {
    start();
    const auto key = *net::generateKeyPair();
    const struct {
        const char* alias;
        const char* was;  // nullptr: no field
    } steps[] = {{"Ana", nullptr}, {"Ana", nullptr}, {"Bea", "Ana"}, {"Bea", nullptr}, {"BEA", "Bea"},
                 {"Ana", "BEA"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.alias) + " after " + (step.was ? step.was : "no rename"));
        const json reply = connect()->signIn(step.alias, key);
        ASSERT_TRUE(reply.value("ok", false)) << reply;
        EXPECT_EQ(reply["alias"], step.alias);
        if (step.was) {
            EXPECT_EQ(reply.value("was", ""), step.was) << reply;
        } else {
            EXPECT_FALSE(reply.contains("was")) << reply;
        }
    }
    // A rename refused (another key holds the alias) renames nobody: the next sign-in under the
    // stored alias says nothing either.
    auto cy = player("Cy");
    EXPECT_EQ(connect()->signIn("Cy", key)["reason"], "alias-taken");
    EXPECT_FALSE(connect()->signIn("Ana", key).contains("was"));
}

TEST_F(ServiceTest, HandshakeThatNeverComesIsClosed) {
    // Time enough for an honest sign-in on a busy machine.
    options_.handshake = 1s;
    start();
    auto silent = connect();
    json bye;
    EXPECT_TRUE(silent->closedByPeer(10s, &bye));
    EXPECT_EQ(bye["reason"], "timeout");
    auto honest = player("Ana");  // signs in well within the time
    EXPECT_TRUE(honest->ask({{"op", "cancel"}}).value("ok", false));
}

TEST_F(ServiceTest, SmallOrderAndNonCanonicalKeysCannotSignIn) {
    start();
    // The eight points of small order (the identity first), then encodings with y >= p or
    // the sign of a zero x set. For the identity, R = identity and S = 0 sign any message.
    const char* kWeak[] = {
        "0100000000000000000000000000000000000000000000000000000000000000",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0000000000000000000000000000000000000000000000000000000000000080",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "0100000000000000000000000000000000000000000000000000000000000080",
    };
    const auto bytesOf = [](const std::string& hex) {
        std::string out;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return out;
    };
    const std::string identity = bytesOf(kWeak[0]);
    const std::string forged = identity + std::string(32, '\0');
    auto c = connect();
    for (const char* hex : kWeak) {
        const std::string key = bytesOf(hex);
        EXPECT_FALSE(net::acceptablePublicKey(key)) << hex;
        EXPECT_FALSE(net::verify(key, "any message", forged)) << hex;
        json login = c->login(*net::generateKeyPair(), "Eve");
        login["key"] = net::toBase64(key);
        login["sig"] = net::toBase64(forged);
        EXPECT_EQ(c->ask(login)["reason"], "bad-key") << hex;
    }
    EXPECT_EQ(logged("refused (bad-key)"), 1u);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(net::acceptablePublicKey(net::generateKeyPair()->publicKey));
    // The same connection still signs in with an honest key, is matched and plays.
    ASSERT_TRUE(c->signIn("Ana").value("ok", false));
    auto bo = player("Bo");
    const std::string match = pair(*c, *bo);
    ASSERT_TRUE(c->ask({{"op", "send"}, {"match", match}, {"data", net::toBase64("move")}}).value("ok", false));
    EXPECT_TRUE(bo->event("data"));
}

namespace {

// While alive, every write into a file past its first byte fails, as on a full disk.
class FullDisk {
public:
    FullDisk() {
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit full{1, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

TEST_F(ServiceTest, AReturningPlayerSignsInOnAFullDiskAndANewOneHearsWhy) {
    start();
    const json report{{"op", "report"}, {"board", "grp.classement"}, {"value", 9}};
    const auto anaKey = *net::generateKeyPair();
    ASSERT_TRUE(connect()->signIn("Ana", anaKey).value("ok", false));
    auto bo = player("Bo");
    {
        FullDisk full;
        // The new alias cannot be written: Ana plays under the one stored.
        auto ana = connect();
        const json again = ana->signIn("Anabel", anaKey);
        EXPECT_TRUE(again.value("ok", false)) << again;
        EXPECT_EQ(again["alias"], "Ana");
        EXPECT_FALSE(again.contains("was")) << again;  // nothing was renamed
        EXPECT_EQ(connect()->signIn("Cy")["reason"], "refused");
        EXPECT_EQ(bo->ask(report)["reason"], "refused");
        EXPECT_TRUE(play(*ana, *bo));
    }
    // With room again, writes go through.
    EXPECT_TRUE(bo->ask(report).value("ok", false));
    auto ana = connect();
    const json renamed = ana->signIn("Anabel", anaKey);
    EXPECT_EQ(renamed["alias"], "Anabel");
    EXPECT_EQ(renamed.value("was", ""), "Ana");
}
