#include <gtest/gtest.h>

#include <iostream>

#include "net/Wire.h"
#include "network/ClientHarness.h"

using namespace nettest;
using json = nlohmann::json;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Sanitizers slow the decoding about twentyfold and keep freed memory out of reuse, so that
// fresh pages fault in the middle of a poll: a tenth of each flood, and a bound that shows
// only that nothing runs away.
constexpr int kScale = 10;
constexpr std::chrono::milliseconds kWorstPoll{1000};
#else
constexpr int kScale = 1;
// The budget is 2 ms of handling plus at most one message; the margin is for slow machines.
constexpr std::chrono::milliseconds kWorstPoll{50};
#endif

struct Flood {
    const char* name;
    int count;                              // lines sent in one burst
    std::function<std::string(int)> line;   // the i-th line
    std::size_t expected;                   // events that reach the game
};

const Flood kFloods[] = {
    {"DataMessages", 100000 / kScale,
     [](int i) {
         return json{{"ev", "data"}, {"match", "m1"}, {"from", "op"}, {"data", ::net::toBase64(std::to_string(i))}}.dump();
     },
     100000 / kScale},
    // The first disconnection ends the match: the flaps after it are ignored.
    {"StateFlaps", 5000 / kScale,
     [](int i) {
         return json{{"ev", "state"}, {"match", "m1"}, {"player", "op"}, {"state", i % 2 == 0 ? 2 : 1}}.dump();
     },
     1},
    {"UnknownKinds", 100000 / kScale, [](int i) { return R"({"ev":"noise","n":)" + std::to_string(i) + "}"; }, 0},
};

void PrintTo(const Flood& f, std::ostream* out) { *out << f.name; }

class Floods : public ::testing::TestWithParam<Flood> {};

}  // namespace

// A burst from the service is worked through a bounded number of messages per poll(), each
// poll() stays short, the bytes held stay under the read bound, nothing is lost, and the
// connection answers an honest request afterwards.
TEST_P(Floods, AreWorkedThroughInBoundedSteps) {
    const Flood& f = GetParam();
    ScriptedService service;
    ClientHarness h;
    h.connect(service.port());
    ASSERT_TRUE(h.signIn().ok);
    service.send(R"({"ev":"match","match":"m1","players":["op"],"expected":0})" "\n");
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::MatchFound) == 1; }));
    h.events.clear();
    // Counted, not kept: what the game does with the events is not measured here.
    std::size_t received = 0;
    std::vector<std::uint8_t> last;
    h.client.setEventHandler([&](const Event& e) {
        ++received;
        ++h.counted;
        last = e.data;
    });
    std::string burst;
    for (int i = 0; i < f.count; ++i) burst += f.line(i) + "\n";
    service.send(std::move(burst));

    std::optional<Delivery> fate;
    h.client.reportScore("board", 1, [&](Delivery d) { fate = d; });  // answered after the burst
    ASSERT_TRUE(h.until([&] { return fate.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*fate, Delivery::Acknowledged);
    EXPECT_EQ(received, f.expected);
    if (std::string(f.name) == "DataMessages") {  // in order, the last one last
        const std::string lastSent = std::to_string(f.count - 1);
        EXPECT_EQ(last, std::vector<std::uint8_t>(lastSent.begin(), lastSent.end()));
    }
    EXPECT_LE(h.mostEventsPerPoll, static_cast<std::size_t>(platform::network::kPollMessages));
    EXPECT_LE(h.mostBuffered, 2 * ::net::kMaxLine + 256 * 1024);
    // Wall time also counts the time other processes held the core: CPU time is checked.
    EXPECT_LT(h.worstPollCpu, kWorstPoll);
    const auto ms = [](auto t) { return std::chrono::duration<double, std::milli>(t).count(); };
    std::cout << f.name << ": worst poll " << ms(h.worstPollCpu) << " ms of CPU (" << ms(h.worstPoll)
              << " ms wall), most bytes held " << h.mostBuffered << ", most events in one poll "
              << h.mostEventsPerPoll << "\n";
}

INSTANTIATE_TEST_SUITE_P(Client, Floods, ::testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });
