// xalvor-network: the game network's service, for the players of this machine or, with TLS,
// of any machine that reaches it.

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/system/DataFolder.h"
#include "server/FileLimit.h"
#include "server/LogWriter.h"
#include "server/Service.h"

namespace {

// Printed by `--help`, and after the problem line of every command-line error.
constexpr const char* kUsage = R"(usage: xalvor-network [options]
  --listen HOST:PORT     address to listen on (default 127.0.0.1:47123; port 0 takes any
                         free port, printed on the first line of output)
  --data DIR             folder of network.db (default: the user's data folder of the game)
  --tls-cert FILE        TLS certificate chain (PEM); with --tls-key, clients use tls://HOST:PORT
  --tls-key FILE         TLS private key (PEM)
  --insecure             allow plain TCP on an address beyond loopback. Without it, listening
                         beyond loopback needs --tls-cert and --tls-key.
  --idle-exit SECONDS    stop after this long with no client connected
  --ping SECONDS         interval of the pings to signed-in players (default 5, at most 15,
                         a fraction allowed). Games take a link silent for 40 s as lost: at the
                         default they ride out an outage shorter than 30 s, at longer
                         intervals shorter ones. A game given the same XALVOR_NETWORK_PING
                         judges its link by it (tests)
  --silence SECONDS      close a connection from which nothing has come for this long
                         (default 50, whatever --ping says: longer than the 40 s a game waits
                         before it takes a silent link as lost, so that an outage the game
                         rides out never loses its match; 0.1 to 3600, at least twice --ping).
                         Shorter only for tests run at a fraction of the real times
  --max-connections N    connections in total (default 4000)
  --max-per-address N    connections from one address or IPv6 /64 (default 64)
  --rate N               requests per second per connection (default 20)
  --registrations N      new players per hour, the whole service (default 1800)
  --address-registrations N[,B]
                         new players per hour (N) and at once (B) from one address or
                         IPv6 /64 (default 30,50: at most 80 in an hour)
  --network-registrations N[,B]
                         new players per hour and at once from one IPv4 /24 or IPv6 /48
                         (default 720,150: at most 870 in an hour)
  --registration-reserve N
                         the service's last N new players at once are shared out by network:
                         with fewer left, a network that registered more of late than its
                         share waits, the one that registered most the longest (default 100
                         of the 300 at once; 0 turns the sharing off). The log says which
                         networks are held back ("new players of ... held back").
  --address-photos N[,B] new photos per hour and at once from one address or IPv6 /64
                         (default 120,50)
  --photo-space MIB      all stored photos together (default 2048)
  --expire-days N        remove players who never finished a match, hold no score or
                         achievement and were not seen for N days, freeing their aliases;
                         0 keeps them (default 30)
  --version              the program's version and the protocol version it speaks
  --help                 this text
Log lines go to standard error, each with the UTC time in front, unless JOURNAL_STREAM names
standard error (the journal stamps them itself).
)";

// Exit status 2 marks a command-line error; `main` returns it as it is.
int usage(const std::string& problem) {
    std::cerr << "xalvor-network: " << problem << "\n" << kUsage;
    return 2;
}

// The whole text must parse, with no spaces or trailing characters, and fall within [min, max].
// `out` is written only on success, so a failed parse leaves the option unchanged.
template <class T>
bool number(const std::string& text, T& out, T min, T max) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// "N" or "N,B": a bucket's tokens per hour and at once (B unchanged when not given).
bool bucket(const std::string& text, double& perSecond, double& burst) {
    const auto comma = text.find(',');
    // `atOnce` starts from the current burst, so a value without a comma keeps it. A fractional
    // burst is truncated here.
    unsigned long hourly = 0, atOnce = static_cast<unsigned long>(burst);
    // With no comma, `substr(0, npos)` is the whole text. For "60,100" this gives hourly 60 and
    // atOnce 100. Zero is refused on either side.
    if (!number(text.substr(0, comma), hourly, 1ul, 10'000'000ul)) return false;
    if (comma != std::string::npos && !number(text.substr(comma + 1), atOnce, 1ul, 10'000'000ul)) return false;
    // Per hour to per second: 30 gives 30 / 3600 ≈ 0.0083 tokens a second.
    perSecond = double(hourly) / 3600;
    burst = double(atOnce);
    return true;
}

bool listenAddress(const std::string& text, server::Options& o) {
    // The last colon splits host from port, so colons inside an IPv6 host stay in it. A leading
    // colon (an empty host) is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    // "[::1]:47123" gives host "::1" and port 47123. "[]" is too short to be stripped and stays as
    // it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned port = 0;
    // Port 0 is accepted; usage says any free port is then taken.
    if (!number(text.substr(colon + 1), port, 0u, 65535u)) return false;
    // Options change only after both host and port have parsed.
    o.host = host;
    o.port = static_cast<std::uint16_t>(port);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    server::Options options;
    // Set before parsing, so `--listen` can override it.
    options.port = net::kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument is read for every option; options that take no value never use it.
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        // Scratch values, fresh for each option.
        unsigned long n = 0;
        double rate = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "xalvor-network " << XALVOR_VERSION << " (protocol " << net::kProtocol << ")\n";
            return 0;
        } else if (arg == "--insecure") {
            options.insecure = true;
            // `continue` skips the `++i` at the end, since this option consumes no value.
            continue;
        }
        // An argument absent from this list is reported as unknown before any value is looked at,
        // which also catches a stray value that follows an option taking none.
        static const std::string kWithValue[] = {"--listen", "--data", "--tls-cert", "--tls-key",
                                                 "--idle-exit", "--ping", "--silence",
                                                 "--max-connections",
                                                 "--max-per-address", "--rate",
                                                 "--registrations", "--address-registrations",
                                                 "--network-registrations", "--registration-reserve",
                                                 "--address-photos",
                                                 "--photo-space", "--expire-days"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), arg) == std::end(kWithValue)) {
            return usage("unknown argument " + arg);
        }
        if (!hasValue) {
            // Reached only when an option that takes a value is the last argument.
            return usage("missing value after " + arg);
        } else if (arg == "--listen") {
            if (!listenAddress(value, options)) return usage("bad address " + value + " (HOST:PORT)");
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--tls-cert") {
            options.tlsCert = value;
        } else if (arg == "--tls-key") {
            options.tlsKey = value;
        } else if (arg == "--idle-exit") {
            // At most 30 days.
            if (!number(value, n, 1ul, 30ul * 24 * 3600)) return usage("bad --idle-exit " + value);
            options.idleExit = std::chrono::seconds(n);
        } else if (arg == "--ping") {
            // Games take a link silent for 40 s as lost: past 15 s between pings, an outage
            // short enough to ride out would end matches.
            if (!number(value, rate, 0.05, 15.0)) return usage("bad --ping " + value + " (0.05 to 15 seconds)");
            // Seconds to whole milliseconds, truncated: 0.0505 becomes 50 ms.
            options.ping = server::Millis(static_cast<long long>(rate * 1000));
        } else if (arg == "--silence") {
            if (!number(value, rate, 0.1, 3600.0)) return usage("bad --silence " + value + " (0.1 to 3600 seconds)");
            // Converted the same way as `--ping`; the check against the ping interval comes after
            // all arguments are read.
            options.idle = server::Millis(static_cast<long long>(rate * 1000));
        } else if (arg == "--max-connections") {
            if (!number(value, n, 1ul, 1000000ul)) return usage("bad --max-connections " + value);
            options.maxConnections = n;
        } else if (arg == "--max-per-address") {
            if (!number(value, n, 1ul, 1000000ul)) return usage("bad --max-per-address " + value);
            options.maxPerAddress = n;
        } else if (arg == "--rate") {
            if (!number(value, rate, 0.1, 1e6)) return usage("bad --rate " + value);
            options.rate = rate;
            // The burst is raised to three times the rate and never lowered here: `--rate 20`
            // makes it at least 60, and `--rate 100 --rate 10` leaves 300.
            options.burst = std::max(options.burst, rate * 3);
        } else if (arg == "--registrations") {
            if (!number(value, n, 1ul, 10'000'000ul)) return usage("bad --registrations " + value);
            // Only the service-wide rate changes: 1800 an hour is 0.5 a second. The service-wide
            // burst is left as it was.
            options.registrations.total = double(n) / 3600;
        } else if (arg == "--address-registrations") {
            auto& r = options.registrations;
            // `bucket` writes rate and burst only when the whole value parses.
            if (!bucket(value, r.perSource, r.sourceBurst)) return usage("bad --address-registrations " + value);
        } else if (arg == "--network-registrations") {
            auto& r = options.registrations;
            if (!bucket(value, r.perNetwork, r.networkBurst)) return usage("bad --network-registrations " + value);
        } else if (arg == "--registration-reserve") {
            if (!number(value, n, 0ul, 10'000'000ul)) return usage("bad --registration-reserve " + value);
            // Counted in tokens. 0 is allowed and, per `BucketRates`, keeps no reserve.
            options.registrations.networkReserve = double(n);
        } else if (arg == "--address-photos") {
            auto& p = options.photos;
            if (!bucket(value, p.perSource, p.sourceBurst)) return usage("bad --address-photos " + value);
        } else if (arg == "--photo-space") {
            if (!number(value, n, 0ul, 1ul << 30)) return usage("bad --photo-space " + value);
            // MiB to bytes by a shift of 20: 2048 gives 2^31 bytes.
            options.photoSpace = std::size_t(n) << 20;
        } else if (arg == "--expire-days") {
            if (!number(value, n, 0ul, 100'000ul)) return usage("bad --expire-days " + value);
            // 0 is allowed; usage says it keeps players.
            options.expireDays = static_cast<int>(n);
        }
        // Steps over the value just used.
        ++i;
    }
    // A client that answers every ping must never look silent.
    if (options.idle < options.ping * 2) {
        return usage("--silence must be at least twice --ping (a client answers each ping)");
    }
    // Obtained only after parsing; command-line errors go to standard error through `usage`
    // instead.
    const auto log = server::stderrLog();
    if (options.dataDir.empty()) options.dataDir = platform::dataFolderPath();
    // The fallback folder can also come back empty; the run then ends with status 1.
    if (options.dataDir.empty()) {
        log(platform::kNoDataFolder);
        return 1;
    }
    // Room for the connections allowed, as far as the hard limit goes; past it, accepting
    // pauses until connections close.
    if (const auto warning = server::raiseFileLimit(options.maxConnections)) {
        log(*warning);
    }

    // The stop signals are taken by one thread, at any time, the start included.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking happens before any thread is created. Threads inherit the mask, so SIGINT and
    // SIGTERM reach no thread except through the `sigwait` below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writes to a closed connection then fail with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    server::Service* running = nullptr;
    // Takes only the first stop signal; later ones stay blocked and pending. `cancel` lets `start`
    // give up early, and `running` lets this thread stop the service once it is running.
    std::thread([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        cancel = true;
        std::lock_guard lock(mutex);
        if (running) running->stop();
    }).detach();
    options.cancel = &cancel;

    server::Service service(options);
    std::string error;
    if (!service.start(error)) {
        // A stop signal during start ends the run quietly with status 0.
        if (cancel) return 0;
        log(error);
        return 1;
    }
    // `endl` flushes, so a caller reading the first line gets the port taken when 0 was asked for.
    std::cout << "xalvor-network: listening on " << service.address() << std::endl;
    {
        std::lock_guard lock(mutex);
        running = &service;
        // A signal that came between `start` and here found `running` still null, so the stop is
        // made here. In either order `stop` is called at least once.
        if (cancel) service.stop();
    }
    service.wait();
    // Clearing `running` under the lock keeps the signal thread from calling `stop` on the service
    // as `main` returns and destroys it.
    std::lock_guard lock(mutex);
    running = nullptr;
    return 0;
}
