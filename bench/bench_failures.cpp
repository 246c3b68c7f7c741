// What clients that fail before sign-in cost the service, and what their bar costs the honest
// players behind their address. A service started in-process with its shipped limits (its
// log counted, not written).
//
// First, --addresses A addresses (127.0.6.1, ...) each with 40 connections that read the
// welcome, send 15 sign-ins with a bad signature (one short of a connection's strikes) and
// close, over and over, for --seconds S: the CPU time of the service's event-loop thread in
// the first 15 s and after, how many connections they made, and the log lines of bars.
//
// Then one address behind which 10 known players sign in again every 4.8 s each (about 125
// sign-ins a minute) and 5 newcomers arrive, one every --honest-seconds / 5, while 40
// connections of that address fail as above: how many of their sign-ins got in.
//
// With --lines garbage each failing connection sends one line that is not JSON instead, with
// --lines long one line of 200 KB.
//
// usage: bench_failures [--addresses A] [--seconds S] [--honest-seconds H] [--lines logins|garbage|long]
//        (default 3 addresses for 45 s, then 60 s behind one, 15 bad sign-ins a connection)

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/RawClient.h"
#include "server/Service.h"
#include "InProcessService.h"

namespace {

using servertest::json;
using servertest::RawClient;
using Clock = std::chrono::steady_clock;

std::atomic<std::size_t> logLines{0}, barLines{0};

double arg(int argc, char** argv, const std::string& name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return std::stod(argv[i + 1]);
    }
    return fallback;
}

// CPU seconds used so far by this process's thread named `name`.
double threadCpu(const std::string& name) {
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return 0;
    double seconds = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(task + "/comm"), comm);
        if (comm != name) continue;
        std::string stat;
        std::getline(std::ifstream(task + "/stat"), stat);
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) ticks += std::stod(field);  // utime, stime
        }
        seconds += ticks / double(::sysconf(_SC_CLK_TCK));
    }
    ::closedir(dir);
    return seconds;
}

// One round of a failing client from `from`: the welcome, 15 bad sign-ins, and a close that
// leaves nothing behind on this side.
void failOnce(std::uint16_t port, const std::string& from, const std::string& lines) {
    RawClient c;
    if (!c.connect(port, from.c_str())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    const linger drop{1, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
    if (c.event("welcome", std::chrono::seconds(2))) c.sendRaw(lines);
}

// 15 sign-ins with a signature that is not the key's.
std::string badLogins() {
    json login{{"op", "login"},
               {"key", net::toBase64(net::generateKeyPair()->publicKey)},
               {"sig", net::toBase64(std::string(64, 'x'))},
               {"alias", "Guesser"}};
    std::string lines;
    for (int i = 1; i < server::limits::kStrikes; ++i) lines += login.dump() + "\n";
    return lines;
}

// What a failing connection sends: 15 bad sign-ins, a line that is not JSON, or a 200 KB line.
std::string failingLines(const std::string& kind) {
    if (kind == "garbage") return "GET / HTTP/1.1\r\n";
    if (kind == "long") return std::string(200 * 1024, 'x') + "\n";
    return badLogins();
}

// 40 threads failing from `from` with `kind` of lines until `stop`; counts their connections.
std::vector<std::thread> failFrom(std::uint16_t port, const std::string& from, const std::string& kind,
                                  const std::atomic<bool>& stop, std::atomic<std::size_t>& rounds) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 40; ++t) {
        threads.emplace_back([port, from, kind, &stop, &rounds] {
            const std::string lines = failingLines(kind);
            while (!stop) {
                failOnce(port, from, lines);
                ++rounds;
            }
        });
    }
    return threads;
}

void costPhase(std::uint16_t port, int addresses, double seconds, const std::string& kind) {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> rounds{0};
    std::vector<std::thread> threads;
    for (int a = 1; a <= addresses; ++a) {
        for (auto& t : failFrom(port, "127.0.6." + std::to_string(a), kind, stop, rounds)) threads.push_back(std::move(t));
    }
    const double cpu0 = threadCpu("xalvor-network");
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const double cpu1 = threadCpu("xalvor-network");
    const std::size_t rounds1 = rounds;
    const auto t1 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, seconds - 15)));
    const double cpu2 = threadCpu("xalvor-network");
    const auto t2 = Clock::now();
    const std::size_t rounds2 = rounds;
    stop = true;
    for (auto& t : threads) t.join();
    const auto span = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    std::printf("  %d addresses failing: first 15 s %zu connections, service %.3f of a core; "
                "then %.0f s %zu connections (%.0f a second), service %.3f of a core\n",
                addresses, rounds1, (cpu1 - cpu0) / span(t0, t1), span(t1, t2), rounds2 - rounds1,
                double(rounds2 - rounds1) / span(t1, t2), (cpu2 - cpu1) / span(t1, t2));
    std::printf("  log: %zu lines, %zu of them bars\n", logLines.load(), barLines.load());
}

void honestPhase(std::uint16_t port, double seconds, const std::string& kind) {
    const std::string school = "127.0.6.100";
    std::vector<net::KeyPair> known;
    for (int i = 0; i < 10; ++i) {
        known.push_back(*net::generateKeyPair());
        RawClient c;
        c.connect(port, school.c_str());
        c.signIn("Pupil " + std::to_string(i), known.back());
    }
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> rounds{0}, tries{0}, in{0}, newcomers{0};
    auto threads = failFrom(port, school, kind, stop, rounds);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // barred by now
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> honest;
    for (std::size_t i = 0; i < known.size(); ++i) {
        honest.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(480 * i));
            while (Clock::now() < end) {
                const auto next = Clock::now() + std::chrono::milliseconds(4800);
                RawClient c;
                ++tries;
                if (c.connect(port, school.c_str()) &&
                    c.signIn("Pupil " + std::to_string(i), known[i]).value("ok", false)) {
                    ++in;
                }
                std::this_thread::sleep_until(next);
            }
        });
    }
    for (int i = 0; i < 5; ++i) {
        honest.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 5 * i));
            RawClient c;
            if (c.connect(port, school.c_str()) && c.signIn("Newcomer " + std::to_string(i)).value("ok", false)) {
                ++newcomers;
            }
        });
    }
    for (auto& t : honest) t.join();
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  behind one failing address (%zu failing connections in %.0f s): known players' sign-ins "
                "%zu of %zu in (%.1f %%), newcomers %zu of 5\n",
                rounds.load(), seconds, in.load(), tries.load(), 100.0 * double(in) / double(std::max<std::size_t>(tries, 1)),
                newcomers.load());
}

}  // namespace

int main(int argc, char** argv) {
    const int addresses = static_cast<int>(arg(argc, argv, "--addresses", 3));
    const double seconds = arg(argc, argv, "--seconds", 45), honestSeconds = arg(argc, argv, "--honest-seconds", 60);
    std::string kind = "logins";
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == std::string("--lines")) kind = argv[i + 1];
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-failures-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_failures: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    options.log = [](const std::string& line) {
        ++logLines;
        barLines += line.find("too many failed or malformed requests") != std::string::npos;
    };
    const int status = bench::withService(options, "bench_failures", [&](server::Service& service) {
        std::printf("bench_failures: %d addresses for %.0f s, then one for %.0f s, sending %s\n", addresses, seconds,
                    honestSeconds, kind.c_str());
        if (addresses > 0) costPhase(service.port(), addresses, seconds, kind);
        if (honestSeconds > 0) honestPhase(service.port(), honestSeconds, kind);
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
