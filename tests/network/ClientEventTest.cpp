/*
 * Drives a real client against a scripted service and checks which service lines become game
 * events. Each test signs in, has the service push lines, and polls through the harness. The
 * events are compared as letter strings. A score report sent after the pushed lines acts as a
 * barrier: once it is acknowledged, everything before it has been worked through. One table covers
 * unsound, foreign or repeated events after a match "m1" with "op". A second table covers services
 * that break the protocol, each expected to end in exactly one Lost or Replaced event and a client
 * that can connect again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "net/Wire.h"
#include "network/ClientHarness.h"

using namespace nettest;
using json = nlohmann::json;

namespace {

// The match every case builds on: "m1" with the single player "op". The data and state helpers
// below name the same match and player, so their lines count as in-match unless a case changes
// them.
const std::string kMatch = R"({"ev":"match","match":"m1","players":["op"],"expected":0})";

// The bytes go through net::toBase64, so cases can vary the match, the sender or the size and
// still carry well-formed data.
std::string data(const std::string& match, const std::string& from, const std::string& bytes) {
    return json{{"ev", "data"}, {"match", match}, {"from", from}, {"data", ::net::toBase64(bytes)}}.dump();
}

// Per the table, state(2) is delivered once, state(1) alone changes nothing, and 3, 0 and -1 are
// all rejected. In EventsAfterTheMatchEnded, state(2) yields "S" and ends the match, so the
// state(1) and data after it are dropped.
std::string state(int value) {
    return json{{"ev", "state"}, {"match", "m1"}, {"player", "op"}, {"state", value}}.dump();
}

// The kinds of `events` as letters: M match, D data, S state, I invitation, F find failed,
// W invitation withdrawn, L lost.
std::string letters(const std::vector<Event>& events) {
    std::string out;
    // The kind's integer value indexes the seven-letter string, so Event::Kind's values must run 0
    // to 6 in this letter order.
    for (const auto& e : events) out.push_back("MDSIFWL"[static_cast<int>(e.kind)]);
    return out;
}

struct EventCase {
    const char* name;
    // Joined with "\n" and sent in a single write, so several lines may arrive in one read.
    std::vector<std::string> lines;  // sent after the sign-in and the match "m1" with "op"
    const char* expected;            // the events that reach the game, as letters
};

// An expected value of "" means nothing reaches the game, yet the connection must stay up.
// DeepNesting sends 100000 brackets each way, and DataTooLarge is one byte past kMaxData.
const EventCase kEventCases[] = {
    {"UnknownKind", {R"({"ev":"weird","x":1})"}, ""},
    {"KindIsNumber", {R"({"ev":5})"}, ""},
    {"NotJson", {"hello there"}, ""},
    {"JsonArray", {"[1,2,3]"}, ""},
    {"InvalidUtf8", {"{\"ev\":\"invite\",\"invite\":\"i\",\"from\":\"p\",\"alias\":\"\xff\xfe\"}"}, ""},
    {"DeepNesting", {R"({"ev":"data","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}"}, ""},
    {"DataForAnotherMatch", {data("m2", "op", "ab")}, ""},
    {"DataFromAStranger", {data("m1", "zz", "ab")}, ""},
    {"DataTooLarge", {data("m1", "op", std::string(::net::kMaxData + 1, 'x'))}, ""},
    {"DataNotBase64", {R"({"ev":"data","match":"m1","from":"op","data":"!!!!"})"}, ""},
    {"DataMatchIsNumber", {R"({"ev":"data","match":1,"from":"op","data":"YWI="})"}, ""},
    {"DataHonest", {data("m1", "op", "ab")}, "D"},
    {"StateIsString", {R"({"ev":"state","match":"m1","player":"op","state":"2"})"}, ""},
    {"StateOutOfRange", {state(3), state(0), state(-1)}, ""},
    {"StateThatChangesNothing", {state(1)}, ""},
    {"StateRepeated", {state(2), state(2), state(2)}, "S"},
    {"EventsAfterTheMatchEnded", {state(2), state(1), data("m1", "op", "ab")}, "S"},
    {"MatchRepeated", {kMatch}, ""},
    {"MatchWithoutPlayers", {R"({"ev":"match","match":"m2","expected":0})"}, ""},
    {"MatchPlayersNotNames", {R"({"ev":"match","match":"m2","players":[null,7],"expected":0})"}, ""},
    {"SecondWelcome", {R"({"ev":"welcome","proto":4,"nonce":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm4="})"}, ""},
    {"InviteWithoutAlias", {R"({"ev":"invite","invite":"i1","from":"p"})"}, ""},
    {"InviteHonest", {R"({"ev":"invite","invite":"i1","from":"p","alias":"Paul"})"}, "I"},
    {"WithdrawnHonest", {R"({"ev":"withdrawn","invite":"i1","reason":"cancelled"})"}, "W"},
    {"WithdrawnWithoutInvite", {R"({"ev":"withdrawn","reason":"cancelled"})"}, ""},
    {"FindFailedBusy", {R"({"ev":"findfailed","error":"x","reason":"busy"})"}, "F"},
    {"FindFailedReasonIsArray", {R"({"ev":"findfailed","error":"x","reason":[]})"}, ""},
    {"ReplyToNoRequest", {R"({"ev":"reply","rid":999,"ok":true})"}, ""},
    {"ReplyRidIsString", {R"({"ev":"reply","rid":"1","ok":true})"}, ""},
};

// Lets gtest print a failing case by its name instead of by its bytes.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class ServiceEvents : public ::testing::TestWithParam<EventCase> {};

}  // namespace

// Malformed, foreign and repeated events never reach the game; the connection stays, and an
// honest request afterwards is answered.
TEST_P(ServiceEvents, ReachTheGameOnlyWhenSoundAndNew) {
    ScriptedService service;
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    service.send(kMatch + "\n");
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::MatchFound) == 1; }));
    // Clears the MatchFound event so that only events caused by the case's lines are compared.
    h.events.clear();
    std::string lines;
    for (const auto& line : GetParam().lines) lines += line + "\n";
    service.send(lines);
    // Because the report is sent after the lines, they have all been handled once its
    // acknowledgement arrives, and only then are the events compared.
    EXPECT_EQ(h.report(), Delivery::Acknowledged);  // comes after the lines above
    EXPECT_EQ(letters(h.events), GetParam().expected);
    // Only the FindFailed case carries a reason, and "busy" must pass through unchanged.
    if (!h.events.empty() && h.events[0].kind == Event::Kind::FindFailed) {
        EXPECT_EQ(h.events[0].reason, "busy");
    }
    EXPECT_TRUE(h.client.connected());
}

// Each case's name becomes the test's suffix, so names must be unique and made of letters only.
INSTANTIATE_TEST_SUITE_P(Client, ServiceEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientEvents, MatchLeftIgnoresLaterEvents) {
    ScriptedService service;
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    service.send(kMatch + "\n");
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::MatchFound) == 1; }));
    // The leave comes before the service sends, so the later data and state for "m1" must be
    // dropped. The "M" expected is the one from before the leave, since events are not cleared
    // here.
    h.client.leaveMatch("m1");
    service.send(data("m1", "op", "x") + "\n" + state(2) + "\n");
    EXPECT_EQ(h.report(), Delivery::Acknowledged);
    EXPECT_EQ(letters(h.events), "M");
}

// An invitation withdrawn while the game declines it as busy: the service's refusal answers
// the decline itself and is no fault of the service.
TEST(ClientEvents, ARefusedDeclineIsTheAnswerToItsRequest) {
    ScriptedService service;
    // Every request except a decline gets the honest answer. A decline is refused with ok false
    // and reason "unknown", as if the invitation had already been withdrawn.
    service.setResponder([](const json& request) {
        if (request.value("op", "") != "decline") return ScriptedService::honest(request);
        return std::vector<std::string>{replyTo(request, {{"ok", false}, {"reason", "unknown"},
                                                          {"error", "no such invitation"}})};
    });
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    // Stderr is captured so the test can show that this refusal is not reported as a fault of the
    // service.
    testing::internal::CaptureStderr();
    h.client.declineInvite("i1", true);
    EXPECT_EQ(h.report(), Delivery::Acknowledged);  // comes after the decline's answer
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto requests = service.requests();
    // The decline must have carried a rid, meaning it went out as a request whose refusal is its
    // own answer.
    const auto decline = std::find_if(requests.begin(), requests.end(),
                                      [](const json& r) { return r.value("op", "") == "decline"; });
    ASSERT_NE(decline, requests.end());
    EXPECT_TRUE(decline->contains("rid"));
    EXPECT_TRUE(h.client.connected());
}

namespace {

struct ProtocolBreak {
    const char* name;
    bool welcome;       // the service greets first
    std::string lines;  // then sends these
    const char* error;  // part of the Lost event's text
    // Only ByeReplaced sets this. Every other break expects Lost.
    Event::Kind told = Event::Kind::Lost;  // Replaced: the same player signed in elsewhere
};

// The error text is matched as a substring of the last event's error. LineTooLong sends kMaxLine +
// 10 bytes with no newline.
const ProtocolBreak kBreaks[] = {
    {"NotTheGameNetwork", false, "HTTP/1.1 400 Bad Request\r\n\r\n", "protocol this game does not know"},
    {"WelcomeOfProtocol1", false, R"({"ev":"welcome","proto":1,"nonce":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm4="})" "\n",
     "runs an older version than this game (protocol 1"},
    {"WelcomeOfANewerProtocol", false, R"({"ev":"welcome","proto":5,"nonce":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm4="})" "\n",
     "needs a newer version of this game (protocol 5, this game's is 4): update the game"},
    {"WelcomeWithShortNonce", false, R"({"ev":"welcome","proto":4,"nonce":"bm5u"})" "\n",
     "protocol this game does not know"},
    {"EventBeforeWelcome", false, R"({"ev":"invite","invite":"i1","from":"p","alias":"Paul"})" "\n",
     "protocol this game does not know"},
    {"Bye", true, R"({"ev":"bye","reason":"shutdown","error":"going down"})" "\n", "going down"},
    {"ByeWithMalformedText", true, R"({"ev":"bye","reason":5,"error":[1]})" "\n", "closed the connection"},
    {"ByeReplaced", true, R"({"ev":"bye","reason":"replaced","error":"signed in from another connection"})" "\n",
     "signed in from another connection", Event::Kind::Replaced},
    {"LineTooLong", true, std::string(::net::kMaxLine + 10, 'x'), "line longer than"},
};

void PrintTo(const ProtocolBreak& c, std::ostream* out) { *out << c.name; }

class ProtocolBreaks : public ::testing::TestWithParam<ProtocolBreak> {};

}  // namespace

// A service that speaks no known protocol, says goodbye or sends an endless line is left: one
// Lost event (Replaced when the service says the same player signed in on another
// connection), the sign-in fails as unreachable, and the client can connect again.
TEST_P(ProtocolBreaks, CloseWithOneLostEvent) {
    const ProtocolBreak& c = GetParam();
    ScriptedService::Options options;
    // Without the greeting, the case's lines are the first thing the client reads from the
    // service.
    options.welcome = c.welcome;
    ScriptedService service(options);
    // The lines are queued before the client connects, so they arrive as soon as the connection
    // opens.
    service.send(c.lines);
    ClientHarness h;
    h.connect(service.port());
    std::optional<SignIn> signIn;
    // Calls authenticate directly rather than signIn, which expects an answer within its own wait.
    // Here the outcome is only inspected after the break.
    h.client.authenticate(h.key, "Zoé", "", [&](const SignIn& s) { signIn = s; });
    ASSERT_TRUE(h.until([&] { return h.count(c.told) > 0; }));
    // Twenty more polls give a second Lost or Replaced event the chance to appear.
    for (int i = 0; i < 20; ++i) h.poll();
    EXPECT_EQ(h.count(c.told), 1u);
    // A total of one means Replaced never comes alongside a Lost event.
    EXPECT_EQ(h.count(Event::Kind::Lost) + h.count(Event::Kind::Replaced), 1u);
    EXPECT_NE(h.events.back().error.find(c.error), std::string::npos) << h.events.back().error;
    EXPECT_FALSE(h.client.connected());
    ASSERT_TRUE(signIn) << "the sign-in never finished";
    // The "unreachable" reason is only required when the service never greeted.
    if (!c.welcome) {
        EXPECT_EQ(signIn->reason, "unreachable");
    }

    // A fresh service on a new port, used by the same harness, shows the client can connect and
    // sign in again after the close.
    ScriptedService honest;
    h.connect(honest.port());
    EXPECT_TRUE(h.signIn().ok);
}

INSTANTIATE_TEST_SUITE_P(Client, ProtocolBreaks, ::testing::ValuesIn(kBreaks),
                         [](const auto& info) { return std::string(info.param.name); });
