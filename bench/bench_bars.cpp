// What the log writes when many addresses are barred at once and go on failing: a service
// started in-process with its shipped limits, its log counted as the program would write it.
//
// --addresses N (500) addresses are barred at once: --threads T (20) threads share them, each
// connection reading the welcome and sending the 16 lines that are no request that bar its
// address. Then for --seconds
// S (120) the threads go round them, each connection sending one such line (closed at once:
// its address is barred) and the next connecting at once, as a flood that goes on after its
// bars. With --from v4 each address is of a /24 of its own (127.100.0.1, 127.100.1.1, ...);
// with v6 each is a /64 of its own of one /48, 2001:db8:1::/48 (loopback addresses 127.5.x.y,
// which the service takes for them).
//
// Prints how long the bars took and how many were named, then the log minute by minute since
// the attack began: lines, bytes, the bars named and the summed lines of barred sources among
// them; last, the log in all and the attack's connections. With --log FILE the log's lines are written there too.
//
// usage: bench_bars [--addresses N] [--threads T] [--seconds S] [--from v4|v6] [--log FILE]

#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Args.h"
#include "InProcessService.h"
#include "LogCount.h"
#include "SignIns.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::RawClient;

std::atomic<std::size_t> connections{0};  // made by the attack

// The loopback address of the `i`th attacker.
std::string attacker(bool v6, int i) {
    if (v6) return "127.5." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
    return "127." + std::to_string(100 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// One connection from `from` that sends `lines` after its welcome and waits for the service
// to close it.
void failOnce(std::uint16_t port, const std::string& from, const std::string& lines) {
    RawClient c;
    ++connections;
    if (!c.connect(port, from.c_str())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    const linger drop{1, 0};  // no TIME_WAIT left behind on this side
    ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
    // A barred address's connection waits its turn for the welcome; one that sends before it
    // is dropped, no failure.
    if (!c.event("welcome", std::chrono::seconds(5))) return;
    c.sendRaw(lines);
    c.closedByPeer(std::chrono::seconds(5));
}

// `threads` threads sharing `addresses` attackers, each going round its own once, or until
// `stop` when `stop` is given.
void attack(std::uint16_t port, bool v6, int addresses, int threads, const std::string& lines,
            const std::atomic<bool>* stop) {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([=] {
            do {
                for (int i = t; i < addresses && !(stop && *stop); i += threads) failOnce(port, attacker(v6, i), lines);
            } while (stop && !*stop);
        });
    }
    for (auto& t : running) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    const int addresses = static_cast<int>(bench::arg(argc, argv, "--addresses", 500));
    const int threads = static_cast<int>(bench::arg(argc, argv, "--threads", 20));
    const double seconds = bench::arg(argc, argv, "--seconds", 120);
    const bool v6 = bench::textArg(argc, argv, "--from", "v4") == "v6";
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-bars-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_bars: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    bench::LogCount log(bench::textArg(argc, argv, "--log", ""));
    options.log = log.writer();
    options.clientAddress = bench::fakeIpv6Source;
    const int status = bench::withService(options, "bench_bars", [&](server::Service& service) {
        const std::uint16_t port = service.port();
        std::string strikes;
        for (int i = 0; i < server::limits::kStrikes; ++i) strikes += "{\"op\":\"nope\"}\n";
        std::printf("bench_bars: %d addresses (%s), %d threads, %.0f s\n", addresses, v6 ? "v6" : "v4", threads,
                    seconds);
        const auto begin = Clock::now();
        const std::size_t lines0 = log.lines, bytes0 = log.bytes;
        attack(port, v6, addresses, threads, strikes, nullptr);
        const double barring = std::chrono::duration<double>(Clock::now() - begin).count();
        std::printf("  barred in %.2f s: %zu bar lines, %zu log lines\n", barring, log.bars.load(),
                    log.lines - lines0);
        std::atomic<bool> stop{false};
        std::thread flood([&] { attack(port, v6, addresses, threads, "{\"op\":\"nope\"}\n", &stop); });
        std::size_t lines = lines0, bytes = bytes0, bars = 0, summed = 0;
        for (int minute = 1; minute * 60.0 <= seconds + 1e-9; ++minute) {
            std::this_thread::sleep_until(begin + std::chrono::seconds(60 * minute));
            std::printf("  minute %d: %zu lines (%zu bytes), %zu of them bars, %zu sums of barred sources\n", minute,
                        log.lines - lines, log.bytes - bytes, log.bars - bars, log.summed - summed);
            lines = log.lines, bytes = log.bytes, bars = log.bars, summed = log.summed;
        }
        stop = true;
        flood.join();
        const double span = std::chrono::duration<double>(Clock::now() - begin).count();
        std::printf("  in all: %s; %zu connections of the attack (%.0f a second)\n", log.said(span).c_str(),
                    connections.load(), double(connections) / span);
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
