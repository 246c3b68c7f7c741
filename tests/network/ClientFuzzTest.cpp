/*
 * Fuzzes the client's decoders of service lines and checks that whatever they accept stays within
 * its bounds. Random tests take sound seed messages, apply a few random edits, and run every
 * decoder on the result through decodeAll. A fixed table of edge inputs pins the kind and fault
 * decodeServiceLine must give. Both tests share decodeAll, so its checks apply to table inputs
 * too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/network/Messages.h"

using namespace platform::network;
using Kind = ServiceMessage::Kind;

namespace {

// Runs every decoder the client applies to `line` and checks that what passed is sound.
void decodeAll(const std::string& line) {
    // Every line goes through decodeServiceLine. Only Reply lines go on to the body decoders, each
    // of which is tried on the same body whatever the reply was for.
    const ServiceMessage m = decodeServiceLine(line);
    if (m.kind == Kind::Reply) {
        const char* fault = nullptr;
        // A sign-in decoded as ok must carry a valid id and alias, and its "was" must be empty or
        // valid.
        const SignIn s = decodeSignIn(m, fault);
        EXPECT_TRUE(!s.ok || (::net::validName(s.id) && ::net::validName(s.alias) &&
                              (s.was.empty() || ::net::validName(s.was))))
            << line;
        // Given the two known ids p1 and p2, the decoded list can hold at most those two.
        const auto players = decodePlayers(m.body, {"p1", "p2"}, fault);
        EXPECT_TRUE(!players || players->size() <= 2) << line;
        const auto scores = decodeScores(m.body, fault);
        EXPECT_TRUE(!scores || scores->scores.size() <= ::net::kMaxScores) << line;
        const auto achievements = decodeAchievements(m.body, fault);
        // value_or an empty list means a rejected body has nothing to check.
        for (const auto& e : achievements.value_or(std::vector<Achievement>{})) {
            EXPECT_TRUE(e.percent >= 0 && e.percent <= 100) << line;
        }
    }
    // These bounds are checked for every kind, Invalid included.
    EXPECT_LE(m.event.data.size(), ::net::kMaxData) << line;
    EXPECT_LE(m.event.error.size(), kMaxText) << line;
    EXPECT_TRUE(m.kind != Kind::Welcome || m.nonce.size() == 32) << line;
}

// One seed for each kind of service line. There are reply variants for each body decoder: sign-in,
// refusal, players, scores and achievements.
const char* const kSeeds[] = {
    R"({"ev":"welcome","proto":4,"nonce":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm4="})",
    R"({"ev":"reply","rid":1,"ok":true,"id":"me","alias":"Zoé"})",
    R"({"ev":"reply","rid":1,"ok":true,"id":"me","alias":"Zoé","was":"Zoe"})",
    R"({"ev":"reply","rid":2,"ok":false,"reason":"alias-taken","error":"taken"})",
    R"({"ev":"reply","rid":3,"ok":true,"players":[{"id":"p1","alias":"a","photo":"UE5H"}]})",
    R"({"ev":"reply","rid":4,"ok":true,"scores":[{"id":"p","alias":"a","rank":1,"value":-5}],"local":null})",
    R"({"ev":"reply","rid":5,"ok":true,"achievements":[{"id":"a","percent":12.5}]})",
    R"({"ev":"match","match":"m1","players":["op"],"expected":0})",
    R"({"ev":"data","match":"m1","from":"op","data":"AAECAwQFBgc="})",
    R"({"ev":"state","match":"m1","player":"op","state":2})",
    R"({"ev":"invite","invite":"i1","from":"p","alias":"Paul"})",
    R"({"ev":"findfailed","error":"declined","reason":"busy"})",
    R"({"ev":"ping"})",
    R"({"ev":"bye","reason":"shutdown","error":"bye"})",
};

// Values that stand in for a field's value: every JSON type and the edges of each.
const char* const kValues[] = {
    "null", "true", "false", "0", "-1", "1e400", "-0", "9223372036854775808", "18446744073709551616",
    "1.5", "\"\"", "\"x\"", "\"\\u0000\"", "\"\\ud800\"", "[]", "{}", "[[[[[[[[[[]]]]]]]]]]", "\"====\"",
    "\"bm5u\"", "[\"op\",\"op\"]", "[null]", "{\"id\":1}",
};

// Applies 1 to 4 random edits and stops early if an edit leaves the string empty.
std::string mutate(std::string s, std::mt19937& rng) {
    // pick(n) is uniform over 0 to n - 1. The loop's non-empty check keeps pick(s.size()) from
    // getting zero.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < edits && !s.empty(); ++i) {
        switch (pick(6)) {
            case 0:  // flip a byte
                s[pick(s.size())] = static_cast<char>(pick(256));
                break;
            case 1:  // cut a range
                // erase clamps the count at the string's end, so cuts near the end are shorter.
                s.erase(pick(s.size()), pick(8) + 1);
                break;
            case 2:  // repeat a range
            {
                const std::size_t at = pick(s.size());
                // substr clamps at the end too. The copied range is inserted where it starts, so
                // it appears twice in a row.
                s.insert(at, s.substr(at, pick(16) + 1));
                break;
            }
            case 3:  // put another value after a colon
            {
                // Searches from a random position. If no colon follows, this edit changes nothing.
                const std::size_t colon = s.find(':', pick(s.size()));
                if (colon == std::string::npos) break;
                std::size_t end = colon + 1;
                int depth = 0;
                // Scans to the end of the value: a comma or closing brace at depth zero. Brackets
                // inside strings are counted too. For `"players":["op"],"expected"`, depth goes to
                // 1 at '[' and back to 0 at ']', the scan stops at ',', and `["op"]` is replaced.
                while (end < s.size() && (depth > 0 || (s[end] != ',' && s[end] != '}'))) {
                    if (s[end] == '[' || s[end] == '{') ++depth;
                    if (s[end] == ']' || s[end] == '}') --depth;
                    ++end;
                }
                s.replace(colon + 1, end - colon - 1, kValues[pick(std::size(kValues))]);
                break;
            }
            case 4:  // truncate
                // The new size is below the current one, so at least one byte is cut.
                s.resize(pick(s.size()));
                break;
            default:  // splice with another seed
                // Appending a whole seed yields two JSON texts on one line.
                s += kSeeds[pick(std::size(kSeeds))];
                break;
        }
    }
    return s;
}

}  // namespace

// Seeded random lines built from sound messages: the decoder never throws or crashes, and
// what it lets through checks out. Bounded to about a second.
TEST(ClientFuzz, DecoderHoldsOnRandomInput) {
    // A fixed seed makes the run repeatable, since the same edits follow on every machine.
    std::mt19937 rng(20261214);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int runs = 0;
    // Ends at 300000 runs or one second, whichever comes first. It breaks at the first failure so
    // one fault does not repeat thousands of times.
    for (; runs < 300000 && std::chrono::steady_clock::now() < end; ++runs) {
        // Cycles through the seeds in order, so each gets an equal share of runs.
        const std::string line = mutate(kSeeds[runs % std::size(kSeeds)], rng);
        decodeAll(line);
        if (HasFailure()) break;
    }
    // At least 1000 runs must finish, which catches a decoder slow enough to starve the loop.
    EXPECT_GT(runs, 1000);
}

// Inputs at the edges of the decoder, kept as a regression table.
TEST(ClientFuzz, EdgeInputs) {
    struct Case {
        const char* name;
        std::string line;
        Kind kind;
        // True when decodeServiceLine must set m.fault.
        bool fault;
    } cases[] = {
        {"RidPastDoubleRange", R"({"ev":"reply","rid":1e400,"ok":true})", Kind::Invalid, true},
        {"RidNegative", R"({"ev":"reply","rid":-1,"ok":true})", Kind::Invalid, true},
        {"RidPastExactDoubles", R"({"ev":"reply","rid":9007199254740993,"ok":true})", Kind::Invalid, true},
        {"RidFloat", R"({"ev":"reply","rid":1.0,"ok":true})", Kind::Invalid, true},
        {"OkIsString", R"({"ev":"reply","rid":1,"ok":"true"})", Kind::Reply, true},
        {"ProtoFloat", R"({"ev":"welcome","proto":4.0,"nonce":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5ubm4="})",
         Kind::Invalid, true},
        {"ProtoHuge", R"({"ev":"welcome","proto":18446744073709551615,"nonce":"bm5u"})", Kind::Invalid, true},
        {"DataOnlyPadding", R"({"ev":"data","match":"m","from":"p","data":"===="})", Kind::Invalid, true},
        {"EmptyData", R"({"ev":"data","match":"m","from":"p","data":""})", Kind::Event, false},
        {"NulInName", R"({"ev":"invite","invite":"i\u0000","from":"p","alias":"a"})", Kind::Invalid, true},
        {"LoneSurrogate", R"({"ev":"invite","invite":"\ud800","from":"p","alias":"a"})", Kind::Invalid, true},
        {"DuplicateKeysLastWins", R"({"ev":"state","match":"m","player":"p","state":1,"state":7})", Kind::Invalid, true},
        {"NestingAtTheLimit", R"({"ev":"ping","x":[[[[[[[]]]]]]]})", Kind::Ping, false},
        {"NestingPastTheLimit", R"({"ev":"ping","x":[[[[[[[[]]]]]]]]})", Kind::Invalid, true},
        {"BracketsInsideStrings", R"({"ev":"ping","x":"[[[[[[[[[[[[[[[[[[[[[[[["})", Kind::Ping, false},
        {"EscapedQuoteThenBrackets", R"({"ev":"ping","x":"\"[[[[[[[[[[[[[[[[["})", Kind::Ping, false},
        {"Empty", "", Kind::Invalid, true},
        {"TrailingGarbage", R"({"ev":"ping"} x)", Kind::Invalid, true},
        {"TwoObjects", R"({"ev":"ping"}{"ev":"ping"})", Kind::Invalid, true},
        {"Nothing but a NUL", std::string(1, '\0'), Kind::Invalid, true},
    };
    // NestingAtTheLimit has seven arrays inside the object and passes. NestingPastTheLimit has
    // eight and is Invalid. DuplicateKeysLastWins fails because the later state, 7, is out of
    // range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind and fault are checked first. decodeAll then applies the soundness checks to the
        // same line.
        const ServiceMessage m = decodeServiceLine(c.line);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.fault != nullptr, c.fault);
        decodeAll(c.line);
    }
}
