// New players behind one address or one network, in real time against an in-process service
// at its shipped limits: the i-th of N arrives at i * S / N seconds, signs in with a fresh key
// and, refused with "limit", tries again every R seconds, as the game does. Prints how many
// were in at each minute, how many within a minute of arriving, and when the last got in.
//
// --networks M spreads the newcomers over M networks (127.1.0.0/24 on, one address each)
// instead of one. --flood F has F other /24s (127.0.10.0/24 on) register fresh keys as fast
// as they can, each from its 254 addresses in turn with --flood-threads T clients at once
// (default 1), from --flood-before B seconds before the
// first newcomer; the service's log lines about holding them back are counted. --reserve N
// sets the registrations shared out by network (0: none, as before there was such a share).
//
// --scale K multiplies every registration rate by K and divides the arrival span, the retry
// interval, the time given, the flood's head start and the half-life of the networks' recent
// counts by K: the buckets then behave as at the defaults, K times faster.
//
// usage: bench_crowd [--players N] [--over S] [--retry R] [--for T] [--sources A] [--networks M]
//                    [--flood F] [--flood-threads T] [--flood-before B] [--reserve N] [--scale K]
//        (default 40 players over 60 s from one address, retry 30 s, for 60 s; --sources 254
//        spreads them over the addresses of 127.0.5.0/24, one carrier network)

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <queue>
#include <string>
#include <thread>

#include "server/RawClient.h"
#include "server/Service.h"
#include "Args.h"
#include "InProcessService.h"

namespace {

using servertest::RawClient;
using Clock = std::chrono::steady_clock;
using bench::arg;

// A /24 registering fresh keys as fast as it can until `stop`: tries and registrations.
struct Flood {
    std::atomic<long> tries{0}, in{0};
    // One client of the flood, the `thread`-th of `threads`.
    void run(std::uint16_t port, int network, int thread, int threads, const std::atomic<bool>& stop) {
        for (int i = thread; !stop; i += threads) {
            const std::string from = "127.0." + std::to_string(10 + network) + "." + std::to_string(1 + i % 254);
            RawClient c;
            ++tries;
            if (c.connect(port, from.c_str()) && c.signIn("Flood " + std::to_string(network) + " " + std::to_string(i))
                                                     .value("ok", false)) {
                ++in;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int players = static_cast<int>(arg(argc, argv, "--players", 40));
    const double scale = arg(argc, argv, "--scale", 1);
    const double over = arg(argc, argv, "--over", 60) / scale, retry = arg(argc, argv, "--retry", 30) / scale;
    const double limit = arg(argc, argv, "--for", 60) / scale;
    const int sources = static_cast<int>(arg(argc, argv, "--sources", 1));
    const int networks = static_cast<int>(arg(argc, argv, "--networks", 1));
    const int flooding = static_cast<int>(arg(argc, argv, "--flood", 0));
    const int floodThreads = static_cast<int>(arg(argc, argv, "--flood-threads", 1));
    const double headStart = arg(argc, argv, "--flood-before", 0) / scale;
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-crowd-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_crowd: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    std::mutex logMutex;
    long heldLines = 0;
    std::string heldSample;
    options.log = [&](const std::string& line) {
        if (line.find("held back") == std::string::npos) return;
        std::lock_guard lock(logMutex);
        if (heldLines++ == 0) heldSample = line;
    };
    for (double* rate : {&options.registrations.perSource, &options.registrations.perNetwork,
                         &options.registrations.total}) {
        *rate *= scale;
    }
    options.registrations.recentHalfLife /= scale;
    options.registrations.networkReserve = arg(argc, argv, "--reserve", options.registrations.networkReserve);
    const int status = bench::withService(options, "bench_crowd", [&](server::Service& service) {
        std::atomic<bool> stop{false};
        std::vector<Flood> floods(static_cast<std::size_t>(flooding));
        std::vector<std::thread> threads;
        for (int f = 0; f < flooding; ++f) {
            for (int t = 0; t < floodThreads; ++t) {
                threads.emplace_back([&, f, t] { floods[std::size_t(f)].run(service.port(), f, t, floodThreads, stop); });
            }
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(headStart));
        const auto start = Clock::now();
        const auto at = [&](double s) {
            return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        using Try = std::pair<double, int>;
        std::priority_queue<Try, std::vector<Try>, std::greater<>> tries;
        for (int i = 0; i < players; ++i) tries.emplace(over * i / players, i);
        int in = 0, inAMinute = 0, attempts = 0, refused = 0, minute = 1;
        double last = 0;
        std::printf("bench_crowd: %d players over %.0f s from %d address(es) of %d network(s), retry %.0f s, "
                    "%d /24(s) flooding (%d client(s) each) from %.0f s before, reserve %.0f, scale %.0f\n",
                    players, over * scale, networks > 1 ? networks : sources, networks, retry * scale, flooding,
                    floodThreads, headStart * scale, options.registrations.networkReserve, scale);
        while (!tries.empty() && tries.top().first <= limit) {
            const auto [time, i] = tries.top();
            tries.pop();
            while (time > minute * 60 / scale) {
                std::printf("  after %d min: %d in\n", minute, in);
                ++minute;
            }
            std::this_thread::sleep_until(at(time));
            // Apart from the flooding /24s (127.0.10.0/24 on), however many flood.
            const std::string from = networks > 1 ? "127.1." + std::to_string(i % networks) + "." +
                                                        std::to_string(1 + i / networks)
                                                  : "127.0.5." + std::to_string(1 + i % sources);
            RawClient c;
            ++attempts;
            if (c.connect(service.port(), from.c_str()) &&
                c.signIn("Newcomer " + std::to_string(i)).value("ok", false)) {
                ++in;
                // Within a minute of its first try, as the clock of the buckets goes.
                const double arrived = over * i / players;
                inAMinute += std::chrono::duration<double>(Clock::now() - at(arrived)).count() <= 60 / scale;
                last = time;
            } else {
                ++refused;
                tries.emplace(time + retry, i);
            }
        }
        stop = true;
        for (auto& t : threads) t.join();
        std::printf("  by %.0f s: %d of %d in (%d tries, %d refused), %d within a minute of arriving; "
                    "the last in at %.0f s\n",
                    limit * scale, in, players, attempts, refused, inAMinute, last * scale);
        for (int f = 0; f < flooding; ++f) {
            std::printf("  flood from 127.0.%d.0/24: %ld registered of %ld tries\n", 10 + f,
                        floods[std::size_t(f)].in.load(), floods[std::size_t(f)].tries.load());
        }
        service.stop();
        std::lock_guard lock(logMutex);
        if (flooding > 0) {
            std::printf("  log: %ld lines on held-back networks, the first: %s\n", heldLines, heldSample.c_str());
        }
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
