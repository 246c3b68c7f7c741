// What connections that hold the slots of connections signing in, in silence, do to the
// players beside them. A service started in-process with its shipped limits (its log counted,
// not written).
//
// --connections N threads (1000) each keep one connection open, sending nothing, and connect
// again as soon as the service closes or refuses it; with --attack one48 each from a /64 of
// its own of one IPv6 /48 (127.5.x.y, which the service takes for 2001:db8:1:xxyy::1), with
// four24 from the addresses of four IPv4 /24s (127.0.40-43.x), with many24 each from a /24 of
// its own (127.60-63.x.1), with many48 each from an IPv6 /48 of its own (127.7.x.y, taken for
// 2001:db9:xxyy::1).
//
// After --warmup W s (3), for --seconds S (30): a class of --class C games (40) behind one
// address, --class-from A (127.0.8.1; 127.6.0.1 is taken for 2001:db8:2:1::1), starts together,
// each signing in a fresh key on a link of round trip --rtt LO-HI s (0-0: loopback), spread
// evenly over the class, and trying again as the game does when it is refused or closed; 17
// newcomers for each of 0.05, 0.1 and 0.3 s between the welcome and the sign-in, spread over
// the time, one attempt each; and 10 known players signing in again in turn, 0.15 s after the
// welcome, one every 0.3 s. Prints how many of each got in, what the class met, the attack's
// connections, the CPU time of the service's event-loop thread, and the log lines and bytes, in
// all and a minute since the attack began (bars among them). With --log FILE the log's lines are
// written there too.
//
// With --over tls the service speaks TLS (a certificate made with the openssl tool): the class,
// the newcomers and the known players go through their handshakes, the attack's connections
// stay silent in theirs.
//
// With --max-connections M the service takes M connections instead of its shipped 4,000 (an
// eighth of them signing in at once), as an operator may set it (with the descriptors for it).
//
// usage: bench_slots [--attack one48|four24|many24|many48] [--connections N] [--warmup W]
//                    [--seconds S] [--class C] [--class-from A] [--rtt LO-HI] [--over plain|tls]
//                    [--max-connections M] [--log FILE]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Args.h"
#include "InProcessService.h"
#include "LogCount.h"
#include "SignIns.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::RawClient;

// The loopback address the attack's `i`th connection comes from.
std::string attacker(const std::string& attack, int i) {
    if (attack == "one48") return "127.5." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
    if (attack == "four24") return "127.0." + std::to_string(40 + i % 4) + "." + std::to_string(1 + i / 4);
    if (attack == "many48") return "127.7." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
    return "127." + std::to_string(60 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// The class's round trips, lowest to highest: "LO-HI" in seconds.
std::pair<double, double> roundTrips(const std::string& text) {
    const auto dash = text.find('-');
    const double low = std::stod(text.substr(0, dash));
    return {low, dash == std::string::npos ? low : std::stod(text.substr(dash + 1))};
}

// `connections` threads, each keeping a silent connection open from its own address until `stop`.
std::vector<std::thread> holdSlots(std::uint16_t port, const std::string& attack, int connections,
                                   const std::atomic<bool>& stop, std::atomic<std::size_t>& rounds) {
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i) {
        threads.emplace_back([port, from = attacker(attack, i), &stop, &rounds] {
            while (!stop) {
                RawClient c;
                if (!c.connect(port, from.c_str())) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                while (!stop && !c.closedByPeer(std::chrono::milliseconds(200))) {
                }
                ++rounds;
            }
        });
    }
    return threads;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string attack = bench::textArg(argc, argv, "--attack", "one48");
    const int connections = static_cast<int>(bench::arg(argc, argv, "--connections", 1000));
    const double warmup = bench::arg(argc, argv, "--warmup", 3), seconds = bench::arg(argc, argv, "--seconds", 30);
    const int classSize = static_cast<int>(bench::arg(argc, argv, "--class", 40));
    const std::string classFrom = bench::textArg(argc, argv, "--class-from", "127.0.8.1");
    const auto [rttLow, rttHigh] = roundTrips(bench::textArg(argc, argv, "--rtt", "0-0"));
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-slots-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_slots: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    const bool tls = bench::textArg(argc, argv, "--over", "plain") == "tls";
    const std::string caFile = tls ? pattern + "/cert.pem" : "";
    if (tls) {
        options.tlsCert = caFile;
        options.tlsKey = pattern + "/key.pem";
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                                 "-subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout " +
                                 options.tlsKey + " -out " + caFile + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return std::fprintf(stderr, "bench_slots: no certificate\n"), 1;
    }
    options.maxConnections = static_cast<std::size_t>(
        bench::arg(argc, argv, "--max-connections", double(server::limits::kConnections)));
    bench::LogCount log(bench::textArg(argc, argv, "--log", ""));
    options.log = log.writer();
    options.clientAddress = bench::fakeIpv6Source;
    const int status = bench::withService(options, "bench_slots", [&](server::Service& service) {
        const std::uint16_t port = service.port();
        std::vector<net::KeyPair> known;
        for (int i = 0; i < 10; ++i) {
            known.push_back(*net::generateKeyPair());
            bench::timedSignIn(port, "127.0.10." + std::to_string(1 + i), "Known " + std::to_string(i), known.back(), {},
                               caFile);
        }
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> rounds{0};
        const auto attackBegan = Clock::now();
        auto threads = holdSlots(port, attack, connections, stop, rounds);
        std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
        const std::size_t rounds0 = rounds, bars0 = log.bars;
        const double cpu0 = bench::threadCpu("xalvor-network");
        const auto begin = Clock::now();
        const auto end = begin + std::chrono::duration<double>(seconds);
        const int delays[] = {50, 100, 300};
        bench::Timings newcomers[3], knownTimes;
        std::vector<std::thread> honest;
        bench::Timings classTimes;
        bench::Refusals met;
        for (int k = 0; k < classSize; ++k) {
            const double rtt = rttLow + (rttHigh - rttLow) * k / std::max(1, classSize - 1);
            honest.emplace_back([&, k, rtt] {
                std::this_thread::sleep_until(begin);
                classTimes.add(bench::gameSignIn(port, classFrom, "Pupil " + std::to_string(k),
                                                 std::chrono::duration<double>(rtt), begin,
                                                 std::chrono::time_point_cast<Clock::duration>(end), met, caFile));
            });
        }
        for (int j = 0; j < 51; ++j) {
            honest.emplace_back([&, j] {
                std::this_thread::sleep_until(begin + std::chrono::duration<double>(seconds * j / 51));
                newcomers[j % 3].add(bench::timedSignIn(port, "127.0.9." + std::to_string(1 + j),
                                                        "Newcomer " + std::to_string(j), std::nullopt,
                                                        std::chrono::milliseconds(delays[j % 3]), caFile));
            });
        }
        for (int i = 0; i < 10; ++i) {
            honest.emplace_back([&, i] {
                auto next = begin + std::chrono::milliseconds(300 * i);
                while (next < end) {
                    std::this_thread::sleep_until(next);
                    knownTimes.add(bench::timedSignIn(port, "127.0.10." + std::to_string(1 + i),
                                                      "Known " + std::to_string(i), known[std::size_t(i)],
                                                      std::chrono::milliseconds(150), caFile));
                    next += std::chrono::seconds(3);
                }
            });
        }
        for (auto& t : honest) t.join();
        const double span = std::chrono::duration<double>(Clock::now() - begin).count();
        const double cpu = (bench::threadCpu("xalvor-network") - cpu0) / span;
        const std::size_t made = rounds - rounds0;
        stop = true;
        for (auto& t : threads) t.join();
        std::printf("bench_slots: %d silent connections reconnecting at once (%s; service of %zu connections), "
                    "%.0f s after %.0f s%s:\n"
                    "  %zu connections (%.0f a second), service %.3f of a core; %zu bar lines (%zu in all)\n"
                    "  log: %s\n",
                    connections, attack.c_str(), options.maxConnections, span, warmup, tls ? ", over TLS" : "", made,
                    double(made) / span, cpu, log.bars - bars0, log.bars.load(),
                    log.said(std::chrono::duration<double>(Clock::now() - attackBegan).count()).c_str());
        for (int d = 0; d < 3; ++d) {
            std::printf("  newcomers signing in %.2f s after the welcome: %s\n", delays[d] / 1000.0,
                        newcomers[d].said(2).c_str());
        }
        std::printf("  known players signing in 0.15 s after the welcome: %s\n", knownTimes.said(2).c_str());
        if (classSize > 0) {
            std::printf("  a class behind %s, round trips %.2f to %.2f s, from its start: %s;\n"
                        "    refused %zu times busy, %zu times otherwise, %zu times without a word; closed %zu "
                        "times after the welcome\n",
                        classFrom.c_str(), rttLow, rttHigh, classTimes.said(10).c_str(), met.busy.load(),
                        met.other.load(), met.reset.load(), met.closed.load());
        }
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
