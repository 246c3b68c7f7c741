// What a refusal flood costs the honest players: a service started in-process with its shipped
// limits (its log counted, not written), one honest pair in a match relaying moves back and
// forth, and N signed-in flooders (from N loopback addresses) each sending {"op":"nope"} as
// fast as the service reads it, signing in again with the same key whenever they are closed.
// Prints the honest move round trip (A -> B -> A, p50 and p99) alone and under the flood, how
// many times the flooders were closed, and how many log lines the service wrote.
//
// Then, for the log: one source opening connections that are refused (it holds all the
// connections a source may have signing in) while one key signs in over and over from
// another, printing the bytes the service logged and what that makes in an hour.
//
// Then bad-alias sign-ins from ever new IPv4 /24s (127.64.0.0/10, one sign-in each) for
// --alias-seconds, as a flood of fake players from many networks: the bytes logged and what
// that makes in an hour.
//
// Last, clients from ever new addresses, each reading the welcome and leaving at once, as a
// game of another protocol or a scanner does, for --visit-seconds: the bytes logged and what
// that makes in an hour. --visit-from says where they come from: an IPv4 "A.B" spreads them
// over the 256 /24s of A.B.0.0/16; an IPv6 prefix of whole groups takes the next group from
// a counter ("fd58:7a1e:1": a fresh /64 of the /48 each time; "fd58:7a1e": a fresh /48). IPv6
// sources need the prefix routed to this machine ("ip -6 route add local fd58:7a1e::/32 dev lo");
// the service then listens on every address (::).
//
// usage: bench_flood [--flooders N] [--seconds S] [--log-interval-ms MS] [--log-budget N]
//                    [--alias-seconds S] [--visit-seconds S] [--visit-from PREFIX]
//        (default 64 flooders, 10 s, the shipped log interval and budget (0 logs every
//        line), 5 s of bad aliases, 5 s of visits from 127.20)

#include <netinet/in.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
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

std::atomic<bool> stopping{false};
std::atomic<std::size_t> reconnects{0}, logLines{0}, logBytes{0};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Signs in as the same key again and again and floods each connection until it is closed.
void flood(std::uint16_t port, int index) {
    const std::string from = "127.0.1." + std::to_string(1 + index % 250);
    const auto key = net::generateKeyPair();
    const std::string alias = "Flood" + std::to_string(index);
    std::string burst;
    for (int i = 0; i < 256; ++i) burst += "{\"op\":\"nope\"}\n";
    bool first = true;
    while (!stopping) {
        RawClient c;
        if (!c.connect(port, from.c_str()) || !c.signIn(alias, key).value("ok", false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (!first) ++reconnects;
        first = false;
        char sink[65536];
        std::size_t sent = 0;
        while (!stopping) {
            const ssize_t n = ::send(c.fd(), burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent = (sent + static_cast<std::size_t>(n)) % burst.size();
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
            const ssize_t r = ::recv(c.fd(), sink, sizeof sink, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
            if (n < 0 && r < 0) {
                pollfd p{c.fd(), POLLIN | POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
        }
    }
}

// Connections refused to one source and sign-ins of one key, for `seconds`; log bytes written.
void logPhase(std::uint16_t port, double seconds) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (std::size_t i = 0; i < server::limits::kGuestsPerAddress; ++i) {
        held.push_back(std::make_unique<RawClient>());
        held.back()->connect(port, "127.0.3.1");
    }
    std::atomic<bool> done{false};
    std::atomic<std::size_t> refused{0}, signIns{0};
    std::thread signer([&] {
        const auto key = net::generateKeyPair();
        while (!done) {
            RawClient c;
            if (c.connect(port, "127.0.3.2") && c.signIn("Again", key).value("ok", false)) ++signIns;
        }
    });
    const std::size_t before = logBytes;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        RawClient c;
        if (c.connect(port, "127.0.3.1") && c.closedByPeer(std::chrono::seconds(1))) ++refused;
    }
    done = true;
    signer.join();
    const double bytes = static_cast<double>(logBytes - before);
    std::printf("  log: %zu refused connections and %zu sign-ins in %.0f s wrote %.0f bytes (%.1f MB an hour)\n",
                refused.load(), signIns.load(), seconds, bytes, bytes * 3600 / seconds / 1e6);
}

// The `index`th address of `prefix` (see the usage above), for `port`.
bool visitAddress(const std::string& prefix, std::size_t index, sockaddr_storage& out, socklen_t& size) {
    out = {};
    if (prefix.find(':') == std::string::npos) {
        auto& a = reinterpret_cast<sockaddr_in&>(out);
        a.sin_family = AF_INET;
        size = sizeof a;
        const std::string text = prefix + "." + std::to_string(index % 256) + "." + std::to_string(1 + index / 256 % 254);
        return ::inet_pton(AF_INET, text.c_str(), &a.sin_addr) == 1;
    }
    auto& a = reinterpret_cast<sockaddr_in6&>(out);
    a.sin6_family = AF_INET6;
    size = sizeof a;
    char group[8];
    std::snprintf(group, sizeof group, "%zx", index % 65536);
    return ::inet_pton(AF_INET6, (prefix + ":" + group + "::1").c_str(), &a.sin6_addr) == 1;
}

// Connects from the `index`th address of `prefix`, reads the welcome and closes; true when
// the welcome came.
bool visit(std::uint16_t port, const std::string& prefix, std::size_t index) {
    sockaddr_storage from, to{};
    socklen_t size = 0;
    if (!visitAddress(prefix, index, from, size)) return false;
    const int fd = ::socket(from.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    if (from.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_FREEBIND, &on, sizeof on);
    if (from.ss_family == AF_INET6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(to);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_loopback;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(to);
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    bool welcomed = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), size) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), size) == 0) {
        char buffer[512];
        std::string in;
        pollfd p{fd, POLLIN, 0};
        while (in.find('\n') == std::string::npos && ::poll(&p, 1, 3000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            in.append(buffer, static_cast<std::size_t>(n));
        }
        welcomed = in.find("\"welcome\"") != std::string::npos;
    }
    ::close(fd);
    return welcomed;
}

// Visits from ever new addresses of `prefix` for `seconds`, from a few threads.
void visitPhase(std::uint16_t port, const std::string& prefix, double seconds) {
    std::atomic<std::size_t> next{0}, welcomed{0};
    const std::size_t linesBefore = logLines, bytesBefore = logBytes;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (Clock::now() < end) welcomed += visit(port, prefix, next++);
        });
    }
    for (auto& t : threads) t.join();
    const double bytes = static_cast<double>(logBytes - bytesBefore);
    std::printf("  visits from %s: %zu welcomed of %zu in %.0f s wrote %zu lines, %.0f bytes (%.2f MB an hour)\n",
                prefix.c_str(), welcomed.load(), next.load(), seconds, logLines - linesBefore, bytes,
                bytes * 3600 / seconds / 1e6);
}

// A bad-alias sign-in from the `index`th /24 of 127.64.0.0/10 (a fresh one for 16,384 in a row); true when it was refused so.
bool badAlias(std::uint16_t port, std::size_t index) {
    const std::string from = "127." + std::to_string(64 + index / 256 % 64) + "." + std::to_string(index % 256) +
                             "." + std::to_string(1 + index / 16384 % 254);
    RawClient c;
    if (!c.connect(port, from.c_str())) return false;
    static const auto key = net::generateKeyPair();
    return c.ask(c.login(*key, "a\tb")).value("reason", "") == "bad-alias";
}

// Bad-alias sign-ins from ever new /24s for `seconds`, from a few threads.
void aliasPhase(std::uint16_t port, double seconds) {
    std::atomic<std::size_t> next{0}, refused{0};
    const std::size_t linesBefore = logLines, bytesBefore = logBytes;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (Clock::now() < end) refused += badAlias(port, next++);
        });
    }
    for (auto& t : threads) t.join();
    const double bytes = static_cast<double>(logBytes - bytesBefore);
    std::printf("  bad aliases from %zu /24s: %zu refused in %.0f s wrote %zu lines, %.0f bytes (%.2f MB an hour)\n",
                next.load(), refused.load(), seconds, logLines - linesBefore, bytes, bytes * 3600 / seconds / 1e6);
}

// Round trips of honest moves for `seconds`, in milliseconds.
std::vector<double> relay(RawClient& a, RawClient& b, const std::string& match, double seconds) {
    std::vector<double> trips;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const std::string data = net::toBase64("12345678");
    while (Clock::now() < end) {
        const auto start = Clock::now();
        a.send({{"op", "send"}, {"match", match}, {"data", data}});
        if (!b.event("data", std::chrono::seconds(10))) break;
        b.send({{"op", "send"}, {"match", match}, {"data", data}});
        if (!a.event("data", std::chrono::seconds(10))) break;
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Well under the per-connection request rate, as a game is.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    return trips;
}

void print(const char* label, const std::vector<double>& trips) {
    std::printf("  %-22s %5zu moves, round trip p50 %.2f ms, p99 %.2f ms\n", label, trips.size(),
                percentile(trips, 0.5), percentile(trips, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    int flooders = 64;
    double seconds = 10;
    server::Millis logInterval = server::limits::kLogInterval;
    std::size_t logBudget = server::limits::kLogBudget;
    double aliasSeconds = 5, visitSeconds = 5;
    std::string visitFrom = "127.20";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--flooders") std::from_chars(value.data(), value.data() + value.size(), flooders);
        if (arg == "--seconds") seconds = std::stod(value);
        if (arg == "--log-interval-ms") logInterval = server::Millis(std::stol(value));
        if (arg == "--log-budget") logBudget = std::stoul(value);
        if (arg == "--alias-seconds") aliasSeconds = std::stod(value);
        if (arg == "--visit-seconds") visitSeconds = std::stod(value);
        if (arg == "--visit-from") visitFrom = value;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-flood-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_flood: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    options.logInterval = logInterval;
    options.logBudget = logBudget;
    if (visitFrom.find(':') != std::string::npos) {
        // IPv6 visitors reach ::1 and the other phases' clients 127.0.0.1: both are served on
        // every address, for the time of the run.
        options.host = "::";
        options.insecure = true;
    }
    // Counted as the program would write them: "2026-12-15T06:01:02Z xalvor-network: LINE\n".
    options.log = [](const std::string& line) {
        ++logLines;
        logBytes += line.size() + 38;
    };
    const int status = bench::withService(options, "bench_flood", [&](server::Service& service) {
        RawClient a, b;
        a.connect(service.port());
        b.connect(service.port(), "127.0.2.1");
        a.signIn("Honest1");
        b.signIn("Honest2");
        a.ask({{"op", "find"}});
        b.ask({{"op", "find"}});
        const auto match = a.event("match");
        b.event("match");
        if (!match) {
            std::fprintf(stderr, "bench_flood: the honest pair was not matched\n");
            return 1;
        }
        {
            const std::string id = (*match)["match"];
            std::printf("bench_flood: %d flooders, %.0f s each phase\n", flooders, seconds);
            print("no flood:", relay(a, b, id, seconds));
            std::vector<std::thread> threads;
            for (int i = 0; i < flooders; ++i) threads.emplace_back(flood, service.port(), i);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::size_t linesBefore = logLines;
            print("under the flood:", relay(a, b, id, seconds));
            const std::size_t lines = logLines - linesBefore;
            stopping = true;
            for (auto& t : threads) t.join();
            std::printf("  flooders closed and signed in again %zu times; %zu log lines in %.0f s\n",
                        reconnects.load(), lines, seconds);
            logPhase(service.port(), std::min(seconds, 5.0));  // within the sign-in time-out
            aliasPhase(service.port(), aliasSeconds);
            visitPhase(service.port(), visitFrom, visitSeconds);
        }
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
