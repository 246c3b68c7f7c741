// The request decoder: a table of malformed and hostile lines, and seeded random input for a
// bounded time, through the decoder alone and through a live service.

#include <chrono>
#include <random>

#include "ServiceFixture.h"
#include "net/Protocol.h"
#include "server/Request.h"

using namespace servertest;
using server::Refusal;
using server::Request;

namespace {

// What a line decodes to: the op name, or the refusal reason ("fatal" when it closes).
std::string outcome(std::string_view line) {
    // decodeRequest yields a variant holding either a Request or a Refusal; any accepted Request
    // maps to "ok", so each table row checks only whether the line is accepted, or else the
    // refusal's reason, with every closing refusal folded into "fatal".
    auto r = server::decodeRequest(line);
    if (const auto* why = std::get_if<Refusal>(&r)) return why->fatal ? "fatal" : why->reason;
    return "ok";
}

// Base64 of 32 and 64 repeated bytes: lengths the decoder accepts for a key and a signature, so a
// row that spoils one login field keeps the other fields valid and isolates the reason under test.
const std::string kKey = net::toBase64(std::string(32, 'k'));
const std::string kSig = net::toBase64(std::string(64, 's'));

}  // namespace

TEST(RequestDecoder, RefusesMalformedAndHostileLines) {
    struct Case {
        const char* name;
        std::string line;
        const char* expected;
    };
    const Case cases[] = {
        {"not JSON", "hello", "fatal"},
        {"an array", "[1,2]", "fatal"},
        {"nested deep", std::string(10000, '[') + std::string(10000, ']'), "fatal"},
        {"nested deep in a string is fine", R"({"op":"cancel","x":"[[[[[[[[[[[[[[[[[["})", "ok"},
        {"no op", R"({"rid":1})", "protocol"},
        {"op not text", R"({"op":5})", "protocol"},
        {"unknown op", R"({"op":"shutdown"})", "unknown"},
        {"rid not integer", R"({"op":"cancel","rid":"1"})", "protocol"},
        {"rid past 64 bits", R"({"op":"cancel","rid":18446744073709551615})", "protocol"},
        {"lone surrogate", R"({"op":"cancel","x":"\ud800"})", "fatal"},
        {"key of wrong size", R"({"op":"login","key":"AAAA","sig":")" + kSig + R"(","alias":"a"})", "protocol"},
        {"signature not base64", R"({"op":"login","key":")" + kKey + R"(","sig":"!!","alias":"a"})", "bad-signature"},
        {"alias not text", R"({"op":"login","key":")" + kKey + R"(","sig":")" + kSig + R"(","alias":7})", "protocol"},
        {"photo too large", R"({"op":"photo","photo":")" + std::string(400000, 'A') + "\"}", "bad-photo"},
        {"photo not a PNG", R"({"op":"photo","photo":"R0lGODlhAQABAAAAACw="})", "bad-photo"},
        {"photo missing", R"({"op":"photo"})", "protocol"},
        {"photo removed", R"({"op":"photo","photo":""})", "ok"},
        {"find with both", R"({"op":"find","to":"p1","invite":"i1"})", "protocol"},
        {"find empty name", R"({"op":"find","to":""})", "protocol"},
        {"decline busy not flag", R"({"op":"decline","invite":"i1","busy":"yes"})", "protocol"},
        {"send no data", R"({"op":"send","match":"m1"})", "protocol"},
        {"send bad base64", R"({"op":"send","match":"m1","data":"abc"})", "protocol"},
        {"players not list", R"({"op":"players","ids":"p1"})", "protocol"},
        {"players 17 ids", R"({"op":"players","ids":["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q"]})", "size"},
        {"players id not text", R"({"op":"players","ids":[1]})", "protocol"},
        {"report NaN-like", R"({"op":"report","board":"grp.classement","value":1e999})", "fatal"},
        {"report float", R"({"op":"report","board":"grp.classement","value":3.0})", "protocol"},
        {"achieve percent text", R"({"op":"achieve","id":"grp.online1","percent":"100"})", "protocol"},
        {"valid report", R"({"op":"report","board":"grp.classement","value":2147483647})", "ok"},
        {"valid players", R"({"op":"players","ids":["p1","p2"]})", "ok"},
        {"valid send", R"({"op":"send","match":"m1","data":"AAECAwQFBgc="})", "ok"},
    };
    // Streaming the row's name into the expectation makes a failing row identify itself in the
    // test output.
    for (const auto& c : cases) EXPECT_EQ(outcome(c.line), c.expected) << c.name;
}

namespace {

// Random lines made from valid requests by the mutations a fuzzer would try.
class LineMaker {
public:
    // A fixed seed makes the sequence of lines the same on every run, so a line that breaks the
    // decoder can be reproduced.
    explicit LineMaker(std::uint32_t seed) : rng_(seed) {}

    std::string next() {
        // Each line starts from a valid request, so mutations land near well-formed JSON and reach
        // the checks past parsing, not just the parser's first error.
        static const std::vector<std::string> seeds = {
            R"({"op":"login","rid":1,"key":")" + kKey + R"(","sig":")" + kSig + R"(","alias":"Ana"})",
            R"({"op":"find","rid":2,"to":"p1"})", R"({"op":"find","invite":"i3"})",
            R"({"op":"decline","invite":"i3","busy":true})",
            R"({"op":"send","match":"m1","data":"AAECAwQFBgc="})", R"({"op":"leave","match":"m1"})",
            R"({"op":"players","ids":["p1","p2"]})", R"({"op":"scores","board":"grp.classement"})",
            R"({"op":"report","board":"grp.classement","value":57})",
            R"({"op":"achieve","id":"grp.online1","percent":100})", R"({"op":"achievements"})",
            R"({"op":"cancel"})", R"({"op":"pong"})"};
        static const std::vector<std::string> tokens = {
            "{", "}", "[", "]", ",", ":", "\"", "\\", "null", "true", "-1", "1e308", "\\u0000",
            "\\ud800", "18446744073709551616", "\xff", "\xc0\x80", "\"op\"", "\"rid\"", "[[[[[[[[[["};
        std::string line = seeds[pick(seeds.size())];
        // Between 1 and 6 edits per line.
        const int edits = 1 + static_cast<int>(pick(6));
        // The empty check keeps pick(line.size()) from being called with zero, where n - 1 would
        // wrap to the largest size_t.
        for (int i = 0; i < edits && !line.empty(); ++i) {
            const std::size_t at = pick(line.size());
            // Five mutations: overwrite one byte, erase up to 8 bytes, insert a token, insert a
            // run of 1 to 64 copies of one random byte, or truncate at `at` (the default branch).
            switch (pick(5)) {
                case 0: line[at] = static_cast<char>(pick(256)); break;
                // std::string::erase clamps the count to what is left, so erasing near the end is
                // valid.
                case 1: line.erase(at, 1 + pick(8)); break;
                case 2: line.insert(at, tokens[pick(tokens.size())]); break;
                case 3: line.insert(at, std::string(1 + pick(64), static_cast<char>(pick(256)))); break;
                default: line.resize(at); break;
            }
        }
        // Random bytes can be '\n'; the service test sends each line with a trailing newline, so
        // an inner one would split a single mutated line into two requests.
        std::replace(line.begin(), line.end(), '\n', ' ');
        return line;
    }

private:
    // Uniform in [0, n - 1]; n must be at least 1.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    std::mt19937 rng_;
};

}  // namespace

TEST(RequestDecoder, SeededRandomLinesNeverCrashIt) {
    // A fixed number of lines, whatever the machine's speed: the seed makes the run repeatable.
    LineMaker maker(20261214);
    for (int i = 0; i < 2000; ++i) {
        const std::string line = maker.next();
        auto r = server::decodeRequest(line);
        // Only accepted requests are checked: whatever the decoder lets through must already
        // respect the lookup and photo size limits.
        if (const auto* req = std::get_if<Request>(&r)) {
            EXPECT_LE(req->ids.size(), net::kMaxLookup);
            EXPECT_LE(req->photo.size(), net::kMaxPhoto);
        }
    }
}

TEST_F(ServiceTest, SeededRandomLinesLeaveTheServiceServing) {
    // Set far above the few thousand lines this test sends, so these limits do not end the run
    // early.
    options_.rate = 1e6;
    options_.burst = 1e6;
    start();
    LineMaker maker(7);
    // The run stops at 800 ms or 200 connections, whichever comes first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    int connections = 0;
    while (std::chrono::steady_clock::now() < end && connections < 200) {
        auto c = player("Fuzz" + std::to_string(connections++));
        // A valid pong precedes each mutated line; once send reports failure, taken here as the
        // service having closed the connection after a fatal line, the loop moves on to a new
        // connection.
        for (int i = 0; i < 50 && c->send(json::parse(R"({"op":"pong"})")); ++i) {
            c->sendRaw(maker.next() + "\n");
        }
    }
    // A fresh client signed in after the flood must still get an ok reply, showing the service
    // survived every connection.
    auto honest = player("Honest");
    EXPECT_TRUE(honest->ask({{"op", "achievements"}}).value("ok", false));
}
