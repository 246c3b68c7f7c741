// What one game-network service holds: runs the built xalvor-network program with its shipped
// defaults (logging on), plain and with TLS, each in its own temporary data folder, and loads
// it with clients from many loopback addresses. Prints sign-ins a second (and handshakes a
// second, full and resumed, with TLS), the round trip of match moves (p50, p99), the score
// reports read back from network.db after the run, the service's memory and CPU time, and
// the machine's load. See kUsage for the options.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "NetworkLoad.h"
#include "NetworkService.h"
#include "NetworkStore.h"
#include "server/Options.h"

namespace {

// kUsage is a printf format. usage() fills its three %zu fields, in order, with defaultClients(),
// kPerAddress and kWindow.
constexpr const char* kUsage = R"(usage: bench_network [options]
  --clients N        clients signed in at once (default: as many as the service's shipped
                     defaults let sign in, %zu: the connection limit less the share kept
                     for connections still signing in)
  --seconds S        seconds of play, a move a second in every match (default 10)
  --threads T        client threads (default 4)
  --only plain|tls   run one of the two services only
  --service PATH     the xalvor-network program (default: the one beside this program)
  --service-args A   more arguments for it, separated by spaces, such as
                     "--max-connections 8000" (default: none, its shipped defaults)
  --help             this text
Each client connects from one of many loopback addresses (%zu per address), %zu at a time.
)";

/// Clients that share one source address (the service's default allows 32).
constexpr std::size_t kPerAddress = 16;
/// Connections being opened at once, over all threads.
constexpr std::size_t kWindow = 256;
/// One non-first player in this many reports a score four times a second.
constexpr std::size_t kReportEvery = 10;

// Players the shipped defaults let be signed in at once.
std::size_t defaultClients() {
    const auto all = server::limits::kConnections;
    // The connection limit is reduced by the share kept for guests, then rounded down to an even
    // count by clearing the low bit, because players are paired two to a match. With a limit of
    // 1001 and a share of 0.25, 1001 − 250 = 751, which becomes 750.
    return (all - static_cast<std::size_t>(double(all) * server::limits::kGuestShare)) & ~std::size_t{1};
}

// With no options, both the plain and the TLS service run, using the client count from
// defaultClients().
struct Settings {
    std::size_t clients = defaultClients();
    double seconds = 10;
    std::size_t threads = 4;
    bool plain = true, tls = true;
    std::string program = bench::programBesideThis();
    std::vector<std::string> serviceArgs;
};

void usage(FILE* to) {
    std::fprintf(to, kUsage, defaultClients(), kPerAddress, kWindow);
}

// The whole text must parse and fall within [min, max]. Trailing characters, empty text and
// out-of-range values all return false and leave out unchanged.
template <class T>
bool number(const char* text, T& out, T min, T max) {
    const std::string_view s(text);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// 0: run; 1: bad arguments (reported); 2: --help shown.
int parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 2;
        }
        // Every option except --help consumes the next argument as its value. An option given
        // last, with nothing after it, leaves value null.
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        bool ok = value != nullptr;
        // The empty branch falls through to the "bad or missing value" report below.
        if (!ok) {
        } else if (arg == "--clients") {
            ok = number(value, s.clients, std::size_t{2}, std::size_t{1000000});
            // Odd counts are rounded down, so 7 becomes 6. The minimum of 2 keeps at least one
            // match.
            s.clients &= ~std::size_t{1};  // two to a match
        } else if (arg == "--seconds") {
            ok = number(value, s.seconds, 1.0, 600.0);
        } else if (arg == "--threads") {
            ok = number(value, s.threads, std::size_t{1}, std::size_t{64});
        } else if (arg == "--only") {
            // --only sets both flags. Any word other than plain or tls leaves both false, and the
            // option is rejected.
            s.plain = std::string(value) == "plain";
            s.tls = std::string(value) == "tls";
            ok = s.plain || s.tls;
        } else if (arg == "--service") {
            s.program = value;
        } else if (arg == "--service-args") {
            // The value is split on whitespace, so no single service argument can contain a space.
            std::istringstream words(value);
            for (std::string w; words >> w;) s.serviceArgs.push_back(w);
        } else {
            std::fprintf(stderr, "bench_network: unknown argument %s\n", arg.c_str());
            usage(stderr);
            return 1;
        }
        if (!ok) {
            std::fprintf(stderr, "bench_network: bad or missing value after %s\n", arg.c_str());
            usage(stderr);
            return 1;
        }
    }
    return 0;
}

// Returns the rest of the first line that begins with prefix. With the default empty prefix, that
// is simply the first line. If the file is missing or no line matches, the result is empty.
std::string firstLine(const std::string& path, const std::string& prefix = "") {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "";
}

std::string loadAverage() {
    const std::string l = firstLine("/proc/loadavg");
    std::size_t cut = 0;
    // Stops just past the third space, which keeps the first three fields of /proc/loadavg. For
    // "0.52 0.48 0.40 1/123 4567", cut ends one past the third space and the substr drops that
    // space. An empty line gives cut 0 and an empty result.
    for (int spaces = 0; cut < l.size() && spaces < 3; ++cut) spaces += l[cut] == ' ';
    return l.substr(0, cut ? cut - 1 : 0);
}

using bench::Clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double percentile(const std::vector<double>& sorted, double p) {
    // Takes the lower nearest rank, index floor(p × (n − 1)): with 101 values, p99 is index 99.
    // The input must be sorted ascending, and an empty vector gives 0.
    return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

std::string failures(const bench::Tally& t) {
    std::string out;
    // Appends one "; N reason" for each kind of failure, so no failures gives an empty string.
    for (const auto& [why, n] : t.failures) out += "; " + std::to_string(n) + " " + why;
    return out;
}

// The service's CPU time over a phase, a line's ending: "service CPU X s, Y µs each".
std::string cpuEach(std::chrono::duration<double> cpu, std::size_t count) {
    char text[96];
    // A count of zero reports 0 µs each instead of dividing by zero.
    std::snprintf(text, sizeof text, "; service CPU %.2f s, %.0f us each", cpu.count(),
                  count ? cpu.count() * 1e6 / static_cast<double>(count) : 0.0);
    return text;
}

// Connects every client and prints what it took: "LABEL: N in S s (R per second)".
bench::Tally connectPhase(const char* label, std::vector<std::unique_ptr<bench::Worker>>& workers,
                          const bench::ServiceProcess& service, bool resume, bool handshakeOnly) {
    // The service CPU and the clock are sampled before connecting, so the line reports only this
    // phase's share.
    const auto cpu = service.cpu();
    const auto start = Clock::now();
    // The window of 256 is shared among the workers (64 each with 4 threads), never below one per
    // worker.
    const std::size_t window = std::max<std::size_t>(1, kWindow / workers.size());
    auto t = bench::onEveryWorker(workers, [&](bench::Worker& w) {
        w.connectAll(window, resume, handshakeOnly, start + std::chrono::seconds(120));
    });
    // The rate runs to the last connection that completed, not to when every worker returned. With
    // none done, both the time and the rate print as 0.
    const double took = t.done ? seconds(t.lastDone - start) : 0;
    std::printf("  %-26s %zu in %.2f s (%.0f per second)", label, t.done, took,
                took > 0 ? static_cast<double>(t.done) / took : 0.0);
    if (t.handshakes) std::printf(", %zu of %zu handshakes resumed", t.resumed, t.handshakes);
    std::printf("%s%s\n", cpuEach(service.cpu() - cpu, t.done).c_str(), failures(t).c_str());
    // Handshake-only phases close their connections, so the next phase starts with none open.
    if (handshakeOnly) bench::onEveryWorker(workers, [](bench::Worker& w) { w.closeAll(); });
    return t;
}

bool runService(const Settings& s, bool tls, std::vector<bench::Client>& clients,
                const std::vector<bench::SeedPlayer>& seeds) {
    std::printf("\n%s (load average %s)\n", tls ? "TLS, ECDSA P-256 certificate" : "plain TCP",
                loadAverage().c_str());
    // The temporary folder holds this run's certificate, key, log and data folder, so the plain
    // and TLS runs never share a database.
    bench::TempFolder dir;
    if (!dir.ok()) return std::fprintf(stderr, "bench_network: cannot make a temporary folder\n"), false;
    if (tls && !bench::makeCertificate(dir)) {
        return std::fprintf(stderr, "bench_network: the openssl tool could not make a certificate\n"), false;
    }
    std::vector<std::string> args = s.serviceArgs;
    // The TLS options are appended after any --service-args.
    if (tls) args.insert(args.end(), {"--tls-cert", dir.file("cert.pem"), "--tls-key", dir.file("key.pem")});
    bench::ServiceProcess service;
    std::string error;
    const std::string log = dir.file("service.log");
    // Players are seeded into network.db only after the service has started. If either step fails,
    // the service log is copied to stderr.
    if (!service.start(s.program, dir.file("data"), args, log, error) ||
        !bench::seedPlayers(dir.file("data/network.db"), seeds, error)) {
        std::fprintf(stderr, "bench_network: %s\n", error.c_str());
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) std::fprintf(stderr, "  %s\n", line.c_str());
        return false;
    }
    // SSL_CTX_free owns the context. The plain run passes a null context to every worker.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(tls ? bench::clientContext(dir.file("cert.pem")) : nullptr,
                                                          SSL_CTX_free);
    if (tls && !ctx) return std::fprintf(stderr, "bench_network: cannot make the TLS client context\n"), false;
    std::vector<std::unique_ptr<bench::Worker>> workers;
    for (std::size_t t = 0; t < s.threads; ++t) workers.push_back(std::make_unique<bench::Worker>(service.port(), ctx.get()));
    // Each client is rebuilt with only its source address, key and alias, so the second run
    // inherits no counters or sessions from the first. Clients are dealt round-robin: client i
    // goes to worker i % threads.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        bench::Client fresh;  // the same player, nothing of the last run
        fresh.source = clients[i].source;
        fresh.key = clients[i].key;
        fresh.alias = clients[i].alias;
        clients[i] = std::move(fresh);
        workers[i % s.threads]->adopt(clients[i]);
    }

    const auto signIn = connectPhase("sign-ins:", workers, service, false, false);
    auto pairing = bench::onEveryWorker(workers, [](bench::Worker& w) { w.pairAll(Clock::now() + std::chrono::seconds(30)); });
    // matched counts players, and two players make one match.
    std::printf("  %-26s %zu\n", "matches:", pairing.matched / 2);

    const auto playCpu = service.cpu();
    const auto playStart = Clock::now();
    // The draining counter starts at the number of workers and is shared by all of them during
    // play.
    std::atomic<std::size_t> draining{workers.size()};
    auto play = bench::onEveryWorker(workers, [&](bench::Worker& w) { w.play(s.seconds, kReportEvery, draining); });
    // The wall time of play is the denominator for both the CPU percentage and the report rate.
    const double played = seconds(Clock::now() - playStart);
    auto& rtt = play.roundTripsMs;
    std::sort(rtt.begin(), rtt.end());
    // rtt was sorted just above, so its last element is the maximum.
    std::printf("  %-26s %zu of %zu moves back; p50 %.2f ms, p99 %.2f ms, max %.2f ms%s\n", "move round trips:",
                rtt.size(), play.movesSent, percentile(rtt, 0.5), percentile(rtt, 0.99), rtt.empty() ? 0.0 : rtt.back(),
                failures(play).c_str());
    // The CPU percentage is CPU seconds over wall seconds during play: 2.5 s of CPU over 10 s of
    // play prints 25%.
    std::printf("  %-26s RSS %.0f MB with %zu players signed in; CPU %.0f%% of one core while playing\n", "service:",
                service.rssMb(), signIn.done, 100 * (service.cpu() - playCpu).count() / played);
    // Every connection is closed before the handshake and reconnection phases.
    bench::onEveryWorker(workers, [](bench::Worker& w) { w.closeAll(); });

    // With TLS, a full-handshake pass and a resumed-handshake pass run first. Both services then
    // reconnect with resume set, and only there do clients sign in again.
    if (tls) {
        connectPhase("full handshakes:", workers, service, false, true);
        connectPhase("resumed handshakes:", workers, service, true, true);
    }
    connectPhase(tls ? "reconnection, resumed:" : "reconnection:", workers, service, true, false);
    // Peak memory is read while the service is still running, before it is stopped.
    const double peak = service.peakMb();
    bench::onEveryWorker(workers, [](bench::Worker& w) { w.closeAll(); });
    // The workers are destroyed before the service is sent SIGTERM.
    workers.clear();
    const bool stopped = service.stop();

    // What network.db kept: each reporter's values count up from 1, so its entry is the number
    // of its reports kept in order.
    std::unordered_map<std::string, std::int64_t> stored;
    if (!bench::storedScores(dir.file("data/network.db"), bench::kBoard, stored, error)) {
        std::fprintf(stderr, "bench_network: %s\n", error.c_str());
    }
    // For each reporter, lost counts the reports it had acknowledged that are missing from the
    // database. lastAcked 40 with 37 stored adds 3. More stored than acknowledged adds 0, never a
    // negative. If storedScores fails, stored stays empty, so every acknowledged report counts as
    // lost.
    std::int64_t sent = 0, acked = 0, kept = 0, lost = 0;
    for (const auto& c : clients) {
        if (!c.reporter) continue;
        const auto it = stored.find(c.id);
        const std::int64_t value = it == stored.end() ? 0 : it->second;
        sent += c.reportsSent;
        acked += c.lastAcked;
        kept += value;
        lost += std::max<std::int64_t>(0, c.lastAcked - value);
    }
    std::printf("  %-26s %lld sent (%.0f per second), %lld acknowledged, %lld read back from network.db, "
                "%lld acknowledged but missing\n",
                "score reports:", static_cast<long long>(sent), static_cast<double>(sent) / played,
                static_cast<long long>(acked), static_cast<long long>(kept), static_cast<long long>(lost));
    std::ifstream in(log);
    // Counts the newline characters in the service log.
    const auto lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    std::printf("  %-26s peak RSS %.0f MB; %ld log lines; %s\n", "service at the end:", peak, static_cast<long>(lines),
                stopped ? "stopped on SIGTERM" : "did not stop cleanly on SIGTERM");
    // A run passes only if the service stopped on SIGTERM and no acknowledged report went missing.
    return stopped && lost == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    // --help exits 0. Bad arguments, already reported by parse, exit 2.
    if (const int r = parse(argc, argv, s)) return r == 2 ? 0 : 2;
    struct sigaction stop{};
    // The handler only sets bench::interrupted, which is checked before each service run. Ignoring
    // SIGPIPE turns writes to closed sockets into errors rather than killing the process.
    stop.sa_handler = [](int) { bench::interrupted = true; };
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // The soft descriptor limit is raised to the hard limit. The clients need one descriptor each,
    // plus 64 kept spare.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < s.clients + 64) {
        std::fprintf(stderr, "bench_network: %zu clients need %zu descriptors; the limit is %llu\n", s.clients,
                     s.clients + 64, static_cast<unsigned long long>(files.rlim_cur));
        return 1;
    }

    std::vector<bench::Client> clients(s.clients);
    std::vector<bench::SeedPlayer> seeds;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto& c = clients[i];
        // kPerAddress clients share each source address, so clients 0 to 15 share address 0.
        const std::size_t address = i / kPerAddress;
        c.source.sin_family = AF_INET;
        // Addresses take the form 127.1.X.Y, with X = address / 250 and Y = 1 + address % 250.
        // Client 0 connects from 127.1.0.1. Client 4000 (address 250) connects from 127.1.1.1.
        c.source.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | static_cast<std::uint32_t>((address / 250) << 8) |
                                         static_cast<std::uint32_t>(1 + address % 250));
        // One key pair is made per client, and any failure ends the program. The same seeds, with
        // id "pbench" plus the index, are put into each run's fresh database.
        const auto key = net::generateKeyPair();
        if (!key) return std::fprintf(stderr, "bench_network: cannot make keys\n"), 1;
        c.key = *key;
        c.alias = "bench" + std::to_string(i);
        seeds.push_back({"pbench" + std::to_string(i), c.key.publicKey, c.alias});
    }

    std::string given;
    for (const auto& a : s.serviceArgs) given += " " + a;
    std::printf("bench_network: %s%s, logging on\n", s.program.c_str(),
                given.empty() ? " with its shipped defaults" : given.c_str());
    std::printf("machine: %u cores, %s; load average %s at the start\n", std::thread::hardware_concurrency(),
                firstLine("/proc/cpuinfo", "model name\t: ").c_str(), loadAverage().c_str());
    // The address count is the ceiling of clients / 16. One reporter in ten non-first players is
    // printed as one in 2 × kReportEvery clients.
    std::printf("%zu clients from %zu loopback addresses on %zu threads, %zu connecting at once; "
                "%.0f s of play; one report in %zu clients, four a second\n",
                s.clients, (s.clients + kPerAddress - 1) / kPerAddress, s.threads, kWindow, s.seconds,
                2 * kReportEvery);
    bool ok = true;
    // The plain service runs before TLS. Each result is ANDed into ok, and an interruption skips
    // any run not yet started.
    if (s.plain && !bench::interrupted) ok = runService(s, false, clients, seeds) && ok;
    if (s.tls && !bench::interrupted) ok = runService(s, true, clients, seeds) && ok;
    std::printf("\nload average %s at the end\n", loadAverage().c_str());
    // The program exits 1 if either run failed or a signal interrupted it.
    return ok && !bench::interrupted ? 0 : 1;
}
