// What clients that fail before sign-in cost the service, and what their bar costs the honest
// players behind their address. A service started in-process with its shipped limits (its
// log counted, not written).
//
// First, --addresses A addresses (127.0.6.1, ...) each with 40 connections that read the
// welcome, send 15 sign-ins with a bad signature (one short of a connection's strikes) and
// close, over and over, for --seconds S: the CPU time of the service's event-loop thread in
// the first 15 s and after, how many connections they made, and the log lines of bars.
//
// Then one school address whose --attackers N connections (100) fail so, and reconnect at once,
// for --school-seconds S (60): 10 known players behind it sign in again every 4.8 s each, and a
// class of 40 newcomers starts together, each trying again a second after a refusal: how many
// got in, and how fast. The same beside N connections that send nothing and wait to be closed.
// With --fillers F, two other addresses (127.0.6.201 and .202) keep F connections between them
// failing so and reconnecting at once throughout, both barred, their connections waiting in
// the service's line beside the school's.
//
// Last, 40 threads connecting for --slash48-seconds T (30), each connection from a fresh /64 of
// one IPv6 /48 (loopback addresses the service is told to take for them), failing so: the
// service's CPU time, the bars logged, and an honest player's sign-ins from elsewhere.
//
// With --lines garbage each connection of the first phase sends one line that is not JSON
// instead, with --lines long one line of 200 KB, with --lines pong pongs as fast as it can
// until it is closed.
//
// With --signed-in-seconds S (0: left out), six signed-in connections from six addresses each
// write one kind of line as fast as they can for S seconds, reading what comes back, and sign
// in again with their key at once whenever they are closed, for each kind in --flood (a comma
// list of pong, cancel, scores, unknown, garbage; all by default): the service's CPU time, the
// lines the flooders wrote (those past a close are dropped by the kernel, never read), and an
// honest player's sign-ins from elsewhere, beside the same without a flood.
//
// usage: bench_failures [--addresses A] [--seconds S] [--school-seconds S] [--attackers N]
//        [--slash48-seconds T] [--lines logins|garbage|long|pong] [--signed-in-seconds S]
//        [--flood KINDS] [--fillers F]; a phase of 0 seconds is left out

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/Protocol.h"
#include "server/RawClient.h"
#include "server/Service.h"
#include "InProcessService.h"
#include "SignIns.h"

namespace {

using servertest::json;
using servertest::RawClient;
using Clock = std::chrono::steady_clock;
using bench::threadCpu;
using bench::timedSignIn;
using bench::Timings;

std::atomic<std::size_t> logLines{0}, barLines{0};
std::atomic<std::size_t> linesWritten{0};  // by the pong and signed-in floods

constexpr std::string_view kPong = R"({"op":"pong"})" "\n";

double arg(int argc, char** argv, const std::string& name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return std::stod(argv[i + 1]);
    }
    return fallback;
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
    if (!c.event("welcome", std::chrono::seconds(2))) return;
    if (!lines.starts_with(kPong)) {
        c.sendRaw(lines);
        return;
    }
    // Pongs until the service closes the connection (or stops reading it for a second).
    const timeval patience{1, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    while (c.sendRaw(lines)) linesWritten += lines.size() / kPong.size();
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
    if (kind == "pong") {
        std::string pongs;
        while (pongs.size() < 16 * 1024) pongs += kPong;
        return pongs;
    }
    return badLogins();
}

// 40 threads failing from `from` with `kind` of lines until `stop`; counts their connections.
std::vector<std::thread> failFrom(std::uint16_t port, const std::string& from, const std::string& kind, const std::atomic<bool>& stop,
                                  std::atomic<std::size_t>& rounds) {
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
    std::printf("  log: %zu lines, %zu of them bars; %zu pongs written by the clients\n", logLines.load(), barLines.load(),
                linesWritten.load());
}

// `attackers` threads from `from` until `stop`: with `silent`, each connects and waits until
// the service closes it; else each fails as failOnce does. Each connects again at once.
std::vector<std::thread> attack(std::uint16_t port, const std::string& from, int attackers, bool silent,
                                const std::atomic<bool>& stop, std::atomic<std::size_t>& rounds) {
    std::vector<std::thread> threads;
    for (int t = 0; t < attackers; ++t) {
        threads.emplace_back([port, from, silent, &stop, &rounds] {
            const std::string lines = badLogins();
            while (!stop) {
                if (silent) {
                    RawClient c;
                    if (!c.connect(port, from.c_str())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    while (!stop && !c.closedByPeer(std::chrono::milliseconds(200))) {
                    }
                } else {
                    failOnce(port, from, lines);
                }
                ++rounds;
            }
        });
    }
    return threads;
}

// One school address: `attackers` connections of it fail (or sit silent) and reconnect at once
// for `seconds`, while 10 known players behind it sign in again every 4.8 s each and, 5 s in,
// a class of 40 newcomers starts its games together, each trying again a second after a
// refusal, for up to a minute.
void schoolPhase(std::uint16_t port, double seconds, int attackers, bool silent, int fillers) {
    const std::string school = silent ? "127.0.6.101" : "127.0.6.100";
    const std::string tag = silent ? "S" : "F";
    std::vector<net::KeyPair> known;
    for (int i = 0; i < 10; ++i) {
        known.push_back(*net::generateKeyPair());
        RawClient c;
        c.connect(port, school.c_str());
        c.signIn(tag + " Pupil " + std::to_string(i), known.back());
    }
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> rounds{0}, filled{0};
    auto threads = attack(port, school, attackers, silent, stop, rounds);
    for (int f = 0; f < 2 && fillers > 0; ++f) {
        const std::string from = "127.0.6." + std::to_string(201 + f);
        for (auto& t : attack(port, from, fillers / 2, false, stop, filled)) threads.push_back(std::move(t));
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // barred, or its slots full, by now
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration<double>(seconds);
    Timings knownTimes, classTimes;
    std::vector<std::thread> honest;
    for (std::size_t i = 0; i < known.size(); ++i) {
        honest.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(480 * i));
            while (Clock::now() < end) {
                const auto next = Clock::now() + std::chrono::milliseconds(4800);
                knownTimes.add(timedSignIn(port, school, tag + " Pupil " + std::to_string(i), known[i]));
                std::this_thread::sleep_until(next);
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        honest.emplace_back([&, i] {
            std::this_thread::sleep_until(begin + std::chrono::seconds(5));
            const auto classEnd = Clock::now() + std::chrono::seconds(60);
            const auto key = *net::generateKeyPair();
            const auto t0 = Clock::now();
            double took = -1;
            while (took < 0 && Clock::now() < classEnd) {
                if (timedSignIn(port, school, tag + " Newcomer " + std::to_string(i), key) >= 0) {
                    took = std::chrono::duration<double>(Clock::now() - t0).count();
                } else {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            }
            classTimes.add(took);
        });
    }
    const double cpu0 = threadCpu("xalvor-network");
    for (auto& t : honest) t.join();
    const double cpu = (threadCpu("xalvor-network") - cpu0) / std::chrono::duration<double>(Clock::now() - begin).count();
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  behind one address with %d %s connections reconnecting at once (%zu connections in %.0f s; "
                "beside %d failing connections of two other addresses, %zu connections; service %.3f of a core):\n"
                "    known players' sign-ins %s;\n      %s\n    a class of 40 newcomers: %s\n",
                attackers, silent ? "silent" : "failing", rounds.load(), seconds, fillers, filled.load(), cpu,
                knownTimes.said(2).c_str(), knownTimes.said(5).c_str(), classTimes.said(60).c_str());
}

// 40 threads connecting for `seconds`, each connection from a fresh /64 of 2001:db8:1::/48
// (127.5.x.y, which the service takes for 2001:db8:1:xxyy::1), each failing as failOnce does;
// the service's CPU time, and how long an honest player's sign-ins from elsewhere took.
void slash48Phase(std::uint16_t port, double seconds) {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> rounds{0};
    std::atomic<unsigned> next{0};
    const std::size_t bars0 = barLines;
    std::vector<std::thread> threads;
    for (int t = 0; t < 40; ++t) {
        threads.emplace_back([&] {
            const std::string lines = badLogins();
            while (!stop) {
                const unsigned n = next++ % 65000 + 1;
                failOnce(port, "127.5." + std::to_string(n / 256) + "." + std::to_string(n % 256), lines);
                ++rounds;
            }
        });
    }
    const auto key = *net::generateKeyPair();
    Timings honest;
    const double cpu0 = threadCpu("xalvor-network");
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        const auto due = Clock::now() + std::chrono::seconds(1);
        honest.add(timedSignIn(port, "127.0.7.1", "Elsewhere", key));
        std::this_thread::sleep_until(due);
    }
    const double cpu1 = threadCpu("xalvor-network");
    const double span = std::chrono::duration<double>(Clock::now() - t0).count();
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  a fresh /64 of one /48 for each connection: %zu connections in %.0f s, service %.3f of a core, "
                "%zu bar lines;\n    an honest player elsewhere: %s\n",
                rounds.load(), span, (cpu1 - cpu0) / span, barLines - bars0, honest.said(2).c_str());
}

// The line a signed-in flooder writes over and over, by kind.
std::string floodLine(const std::string& kind) {
    if (kind == "pong") return std::string(kPong);
    if (kind == "cancel") return R"({"op":"cancel"})" "\n";
    if (kind == "scores") return json{{"op", "scores"}, {"board", std::string(net::kLeaderboard)}}.dump() + "\n";
    if (kind == "unknown") return R"({"op":"nope"})" "\n";
    return "GET / HTTP/1.1\r\n";  // garbage
}

// Writes `lines` on signed-in `c` as fast as the service reads them, reading and dropping
// what it answers, until it closes `c` or `stop`.
void flood(RawClient& c, const std::string& lines, std::size_t perBlock, const std::atomic<bool>& stop) {
    ::fcntl(c.fd(), F_SETFL, ::fcntl(c.fd(), F_GETFL) | O_NONBLOCK);
    std::size_t at = 0;
    char sink[64 * 1024];
    while (!stop) {
        pollfd p{c.fd(), POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(c.fd(), sink, sizeof sink, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return;
        }
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(c.fd(), lines.data() + at, lines.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
            if (n > 0) at += std::size_t(n);
            if (at == lines.size()) {
                at = 0;
                linesWritten += perBlock;
            }
        }
    }
}

// How long an honest player's sign-ins from 127.0.7.2 take, one every 0.5 s for `seconds`.
std::string honestSignIns(std::uint16_t port, double seconds, const net::KeyPair& key) {
    Timings honest;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto due = Clock::now() + std::chrono::milliseconds(500);
        honest.add(timedSignIn(port, "127.0.7.2", "Bystander", key));
        std::this_thread::sleep_until(due);
    }
    return honest.said(1);
}

// Six signed-in connections from 127.0.8.1-6 writing `kind` lines flat out for `seconds`,
// each signing in again with its key at once when closed.
void signedInPhase(std::uint16_t port, double seconds, const std::string& kind, const net::KeyPair& bystander) {
    const std::string one = floodLine(kind);
    std::string lines;
    std::size_t perBlock = 0;
    for (; lines.size() < 16 * 1024; ++perBlock) lines += one;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> connections{0}, signIns{0};
    const std::size_t written0 = linesWritten, bars0 = barLines;
    std::vector<std::thread> threads;
    for (int t = 1; t <= 6; ++t) {
        threads.emplace_back([&, t] {
            const auto key = *net::generateKeyPair();
            const std::string from = "127.0.8." + std::to_string(t);
            const std::string alias = "Flooder " + kind + " " + std::to_string(t);
            while (!stop) {
                RawClient c;
                ++connections;
                if (!c.connect(port, from.c_str())) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                if (!c.signIn(alias, key).value("ok", false)) continue;
                ++signIns;
                flood(c, lines, perBlock, stop);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // all signed in and flooding by now
    const double cpu0 = threadCpu("xalvor-network");
    const auto t0 = Clock::now();
    const std::string honest = honestSignIns(port, seconds, bystander);
    const double span = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = (threadCpu("xalvor-network") - cpu0) / span;
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  six signed-in connections flooding %s for %.0f s: service %.3f of a core; %zu lines written by them, "
                "%zu connections, %zu sign-ins, %zu bar lines;\n    an honest player elsewhere: %s\n",
                kind.c_str(), span, cpu, linesWritten - written0, connections.load(), signIns.load(),
                barLines - bars0, honest.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int addresses = static_cast<int>(arg(argc, argv, "--addresses", 3));
    const double seconds = arg(argc, argv, "--seconds", 45), schoolSeconds = arg(argc, argv, "--school-seconds", 60);
    const int attackers = static_cast<int>(arg(argc, argv, "--attackers", 100));
    const double slash48 = arg(argc, argv, "--slash48-seconds", 30);
    const int fillers = static_cast<int>(arg(argc, argv, "--fillers", 0));
    const double signedInSeconds = arg(argc, argv, "--signed-in-seconds", 0);
    std::string kind = "logins", floods = "pong,cancel,scores,unknown,garbage";
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == std::string("--lines")) kind = argv[i + 1];
        if (argv[i] == std::string("--flood")) floods = argv[i + 1];
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-failures-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_failures: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    options.log = [](const std::string& line) {
        ++logLines;
        barLines += line.find("too many failed or malformed requests: its") != std::string::npos;
    };
    options.clientAddress = bench::fakeIpv6Source;
    const int status = bench::withService(options, "bench_failures", [&](server::Service& service) {
        std::printf("bench_failures: %d addresses for %.0f s; one school address for %.0f s beside %d failing, "
                    "then %d silent connections; a /48 for %.0f s; the first phase sending %s\n",
                    addresses, seconds, schoolSeconds, attackers, attackers, slash48, kind.c_str());
        if (addresses > 0) costPhase(service.port(), addresses, seconds, kind);
        if (schoolSeconds > 0) {
            schoolPhase(service.port(), schoolSeconds, attackers, false, fillers);
            schoolPhase(service.port(), schoolSeconds, attackers, true, fillers);
        }
        if (slash48 > 0) slash48Phase(service.port(), slash48);
        if (signedInSeconds > 0) {
            const auto bystander = *net::generateKeyPair();
            std::printf("  no flood: an honest player: %s\n",
                        honestSignIns(service.port(), std::min(signedInSeconds, 10.0), bystander).c_str());
            std::stringstream kinds(floods);
            for (std::string k; std::getline(kinds, k, ',');) signedInPhase(service.port(), signedInSeconds, k, bystander);
        }
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
