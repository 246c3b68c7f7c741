// New players behind one address or one network, in real time against an in-process service
// at its shipped limits: the i-th of N arrives at i * S / N seconds, signs in with a fresh key
// and, refused with "limit", tries again every R seconds, as the game does. Prints how many
// were in at each minute and when the last got in.
//
// --scale K multiplies every registration rate by K and divides the arrival span, the retry
// interval and the time given by K: the buckets then behave as at the defaults, K times faster.
//
// usage: bench_crowd [--players N] [--over S] [--retry R] [--for T] [--sources A] [--scale K]
//        (default 40 players over 60 s from one address, retry 30 s, for 60 s; --sources 254
//        spreads them over the addresses of 127.0.5.0/24, one carrier network)

#include <cstdio>
#include <filesystem>
#include <queue>
#include <string>
#include <thread>

#include "server/RawClient.h"
#include "server/Service.h"

namespace {

using servertest::RawClient;
using Clock = std::chrono::steady_clock;

double arg(int argc, char** argv, const std::string& name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return std::stod(argv[i + 1]);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int players = static_cast<int>(arg(argc, argv, "--players", 40));
    const double scale = arg(argc, argv, "--scale", 1);
    const double over = arg(argc, argv, "--over", 60) / scale, retry = arg(argc, argv, "--retry", 30) / scale;
    const double limit = arg(argc, argv, "--for", 60) / scale;
    const int sources = static_cast<int>(arg(argc, argv, "--sources", 1));
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-crowd-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::perror("bench_crowd: temporary folder"), 1;
    server::Options options;
    options.dataDir = pattern;
    options.log = [](const std::string&) {};
    for (double* rate : {&options.registrations.perSource, &options.registrations.perNetwork,
                         &options.registrations.total}) {
        *rate *= scale;
    }
    int status = 0;
    {
        server::Service service(options);
        std::string error;
        if (!service.start(error)) {
            std::fprintf(stderr, "bench_crowd: %s\n", error.c_str());
            status = 1;
        } else {
            const auto start = Clock::now();
            const auto at = [&](double s) {
                return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
            };
            using Try = std::pair<double, int>;
            std::priority_queue<Try, std::vector<Try>, std::greater<>> tries;
            for (int i = 0; i < players; ++i) tries.emplace(over * i / players, i);
            int in = 0, attempts = 0, refused = 0, minute = 1;
            double last = 0;
            std::printf("bench_crowd: %d players over %.0f s from %d address(es), retry %.0f s, scale %.0f\n",
                        players, over * scale, sources, retry * scale, scale);
            while (!tries.empty() && tries.top().first <= limit) {
                const auto [time, i] = tries.top();
                tries.pop();
                while (time > minute * 60 / scale) {
                    std::printf("  after %d min: %d in\n", minute, in);
                    ++minute;
                }
                std::this_thread::sleep_until(at(time));
                const std::string from = "127.0.5." + std::to_string(1 + i % sources);
                RawClient c;
                ++attempts;
                if (c.connect(service.port(), from.c_str()) &&
                    c.signIn("Newcomer " + std::to_string(i)).value("ok", false)) {
                    ++in;
                    last = time;
                } else {
                    ++refused;
                    tries.emplace(time + retry, i);
                }
            }
            std::printf("  by %.0f s: %d of %d in (%d tries, %d refused); the last in at %.0f s\n", limit * scale,
                        in, players, attempts, refused, last * scale);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return status;
}
