/*
 * Feeds each client request one malformed or adversarial reply from a ScriptedService and checks
 * how the client copes, as a parameterised test. Each table row names the op to tamper with, an
 * Ask that issues a request and reduces its outcome to a word, the JSON fields of the hostile
 * reply, and the expected word. expand inflates the placeholder strings before the responder is
 * installed. The responder answers the first request of that op with the hostile fields and every
 * other request honestly. The test then checks the word, that the completion ran only once, and
 * that an honest report is still acknowledged on the same connection without a Lost event.
 */
#include <gtest/gtest.h>

#include "network/ClientHarness.h"
#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/network/Messages.h"

using namespace nettest;
using json = nlohmann::json;
using platform::network::LeaderboardRead;
using platform::network::PlayerInfo;

namespace {

// A request the test makes, reduced to a word describing its outcome.
using Ask = std::function<void(Client&, std::function<void(std::string)>)>;

std::string deliveryWord(Delivery d) {
    // Any value other than Acknowledged or Refused maps to "not-delivered".
    return d == Delivery::Acknowledged ? "ack" : d == Delivery::Refused ? "refused" : "not-delivered";
}

// Each sign-in uses a freshly generated key pair. The word is "ok <id>" plus " was <old alias>"
// when a rename is reported, or "refused <reason>". For example, a reply with id "me" and was
// "Zoe" gives "ok me was Zoe".
const Ask kSignIn = [](Client& c, auto done) {
    c.authenticate(*::net::generateKeyPair(), "Zoé", "", [done](const SignIn& s) {
        done(s.ok ? "ok " + s.id + (s.was.empty() ? "" : " was " + s.was) : "refused " + s.reason);
    });
};
const Ask kFind = [](Client& c, auto done) {
    c.findMatch("", "", [done](bool ok, const std::string&, const std::string&) { done(ok ? "ok" : "failed"); });
};
const Ask kLookup = [](Client& c, auto done) {
    // p1 is asked twice and p2 once. For the reply p1, p1, x, only the first p1 is both asked for
    // and not repeated, so the word becomes "1 players".
    c.lookupPlayers({"p1", "p1", "p2"}, [done](std::optional<std::vector<PlayerInfo>> p) {
        done(p ? std::to_string(p->size()) + " players" : "none");
    });
};
const Ask kScores = [](Client& c, auto done) {
    c.loadScores("board", [done](std::optional<LeaderboardRead> r) {
        // The word is "none" on failure, otherwise the score count, with " and local" when the
        // reply carried the player's own entry.
        done(r ? std::to_string(r->scores.size()) + " scores" + (r->local ? " and local" : "") : "none");
    });
};
const Ask kReport = [](Client& c, auto done) {
    c.reportScore("board", 5, [done](Delivery d) { done(deliveryWord(d)); });
};
const Ask kAchievements = [](Client& c, auto done) {
    c.loadAchievements([done](auto list) { done(list ? std::to_string(list->size()) + " achievements" : "none"); });
};

struct HostileReply {
    const char* name;
    const char* op;  // the request answered with `extra` (the others are answered honestly)
    Ask ask;
    const char* extra;  // the hostile reply's fields; "twice": sent two times; "$..." strings
                        // are made large at run time
    const char* expected;
};

// One bad field fails the whole reply rather than dropping its entry: a single player with an
// undecodable photo turns the lookup into "none". For reports, reason "range" reads as refused
// while "rate" reads as not-delivered.
const HostileReply kHostileReplies[] = {
    {"SignInOkIsString", "login", kSignIn, R"({"ok":"true","id":"me","alias":"Zoé"})", "refused protocol"},
    {"SignInOkIsNumber", "login", kSignIn, R"({"ok":1,"id":"me","alias":"Zoé"})", "refused protocol"},
    {"SignInOkIsNull", "login", kSignIn, R"({"ok":null})", "refused protocol"},
    {"SignInWithoutId", "login", kSignIn, R"({"ok":true,"alias":"Zoé"})", "refused protocol"},
    {"SignInHugeAlias", "login", kSignIn, R"({"ok":true,"id":"me","alias":"$HUGE"})", "refused protocol"},
    {"SignInIdIsArray", "login", kSignIn, R"({"ok":true,"id":[1],"alias":"a"})", "refused protocol"},
    {"SignInReasonIsObject", "login", kSignIn, R"({"ok":false,"reason":{}})", "refused protocol"},
    {"SignInRefusedHonestly", "login", kSignIn, R"({"ok":false,"reason":"alias-taken","error":"t"})",
     "refused alias-taken"},
    // The alias a rename replaced is optional, and fields the client does not know are ignored.
    {"SignInRenamed", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","was":"Zoe"})", "ok me was Zoe"},
    {"SignInWasNull", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","was":null})", "ok me"},
    {"SignInUnknownFields", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","later":{"a":[1]},"n":2})",
     "ok me"},
    {"SignInWasIsNumber", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","was":7})", "refused protocol"},
    {"SignInWasEmpty", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","was":""})", "refused protocol"},
    {"SignInHugeWas", "login", kSignIn, R"({"ok":true,"id":"me","alias":"Zoé","was":"$HUGE"})", "refused protocol"},
    {"FindOkIsNull", "find", kFind, R"({"ok":null})", "failed"},
    {"FindOkIsString", "find", kFind, R"({"ok":"yes"})", "failed"},
    {"FindHugeError", "find", kFind, R"({"ok":false,"error":"$HUGE"})", "failed"},
    {"LookupOkIsString", "players", kLookup, R"({"ok":"true","players":[]})", "none"},
    {"LookupPlayersIsObject", "players", kLookup, R"({"ok":true,"players":{}})", "none"},
    {"LookupPhotoNotBase64", "players", kLookup, R"({"ok":true,"players":[{"id":"p1","alias":"a","photo":"@@@@"}]})",
     "none"},
    {"LookupPhotoTooLarge", "players", kLookup,
     R"({"ok":true,"players":[{"id":"p1","alias":"a","photo":"$PHOTO"}]})", "none"},
    {"LookupUnaskedAndRepeatedLeftOut", "players", kLookup,
     R"({"ok":true,"players":[{"id":"p1","alias":"a"},{"id":"p1","alias":"b"},{"id":"x","alias":"c"}]})",
     "1 players"},
    {"ScoresOkIsNumber", "scores", kScores, R"({"ok":0,"scores":[]})", "none"},
    {"ScoresMissingList", "scores", kScores, R"({"ok":true})", "none"},
    {"ScoresRankIsString", "scores", kScores, R"({"ok":true,"scores":[{"id":"p","alias":"a","rank":"1","value":5}]})",
     "none"},
    {"ScoresValuePastInt64", "scores", kScores,
     R"({"ok":true,"scores":[{"id":"p","alias":"a","rank":1,"value":18446744073709551615}]})", "none"},
    {"ScoresRankZero", "scores", kScores, R"({"ok":true,"scores":[{"id":"p","alias":"a","rank":0,"value":5}]})",
     "none"},
    {"ScoresLocalIsString", "scores", kScores, R"({"ok":true,"scores":[],"local":"me"})", "none"},
    {"ScoresTooMany", "scores", kScores, R"({"ok":true,"scores":"$MANY"})", "none"},
    {"ScoresHonestWithLocal", "scores", kScores,
     R"({"ok":true,"scores":[{"id":"p","alias":"a","rank":1,"value":9}],"local":{"id":"me","alias":"Z","rank":1,"value":9}})",
     "1 scores and local"},
    {"ReportOkIsString", "report", kReport, R"({"ok":"true"})", "not-delivered"},
    {"ReportRefused", "report", kReport, R"({"ok":false,"reason":"range"})", "refused"},
    {"ReportRateLimited", "report", kReport, R"({"ok":false,"reason":"rate"})", "not-delivered"},
    {"ReportDuplicateReplies", "report", kReport, R"({"ok":true,"twice":true})", "ack"},
    {"AchievementPercentPast100", "achievements", kAchievements,
     R"({"ok":true,"achievements":[{"id":"a","percent":150}]})", "none"},
    {"AchievementPercentIsString", "achievements", kAchievements,
     R"({"ok":true,"achievements":[{"id":"a","percent":"50"}]})", "none"},
};

// The reply's fields with the "$..." placeholders made large.
json expand(const char* text) {
    json j = json::parse(text);
    // Only top-level values are checked for $HUGE and $MANY; $PHOTO is looked for only in objects
    // directly inside a top-level array.
    for (auto& [key, value] : j.items()) {
        if (value == "$HUGE") value = std::string(200000, 'x');
        if (value == "$MANY") {
            // The list holds kMaxScores + 1 identical entries, one more than the limit the
            // constant names.
            value = json(std::vector<json>(::net::kMaxScores + 1, json{{"id", "p"}, {"alias", "a"}, {"rank", 1}, {"value", 1}}));
        }
        if (value.is_array()) {
            for (auto& item : value) {
                // 400000 'A' characters are well-formed base64, so only their size separates
                // LookupPhotoTooLarge from LookupPhotoNotBase64.
                if (item.is_object() && item.value("photo", "") == "$PHOTO") item["photo"] = std::string(400000, 'A');
            }
        }
    }
    return j;
}

// gtest prints a failing parameter through this overload, showing its name instead of its raw
// bytes.
void PrintTo(const HostileReply& c, std::ostream* out) { *out << c.name; }

class HostileReplies : public ::testing::TestWithParam<HostileReply> {};

}  // namespace

// Each hostile reply gives its request a plain failure (or the honest part of it), runs the
// completion exactly once, and leaves the connection working for an honest request.
TEST_P(HostileReplies, FailTheRequestAndKeepTheConnection) {
    const HostileReply& c = GetParam();
    ScriptedService service;
    const std::string op = c.op;
    json extra = expand(c.extra);
    // "twice" only marks a duplicated reply; it is erased so that it never appears among the
    // reply's fields.
    const bool twice = extra.contains("twice");
    extra.erase("twice");
    // `used` makes only the first request of the op hostile. Later requests of that op, such as
    // the report at the end of the report rows, get honest answers, so the connection check can
    // pass.
    service.setResponder([op, extra, twice, used = false](const json& r) mutable -> std::vector<std::string> {
        if (used || r.value("op", "") != op) return ScriptedService::honest(r);
        used = true;
        std::vector<std::string> lines{replyTo(r, extra)};
        // The same line is sent a second time, for ReportDuplicateReplies.
        if (twice) lines.push_back(lines.front());
        return lines;
    });
    ClientHarness h;
    h.connect(service.port());
    // Login rows test the sign-in itself; every other row first signs in honestly, so its request
    // meets the hostile reply.
    if (op != "login") {
        const SignIn s = h.signIn();
        ASSERT_TRUE(s.ok) << s.reason << ": " << s.error << (h.events.empty() ? "" : " / " + h.events[0].error);
    }
    std::vector<std::string> outcomes;
    c.ask(h.client, [&](std::string word) { outcomes.push_back(std::move(word)); });
    ASSERT_TRUE(h.until([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.front(), c.expected);

    // This round trip also gives a duplicated reply time to run the completion a second time
    // before the count is checked on the next line.
    EXPECT_EQ(h.report(), Delivery::Acknowledged) << "the connection no longer works";
    EXPECT_EQ(outcomes.size(), 1u) << "the completion ran more than once";
    EXPECT_TRUE(h.client.connected());
    EXPECT_EQ(h.count(Event::Kind::Lost), 0u);
}

// Test names come from the rows' names, so each name must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Client, HostileReplies, ::testing::ValuesIn(kHostileReplies),
                         [](const auto& info) { return std::string(info.param.name); });
