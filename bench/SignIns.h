#pragma once
// What the in-process service benchmarks measure beside an attack: the CPU time of the
// service's event-loop thread, and how long honest players' sign-ins took.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <asio/ip/address.hpp>

#include "server/RawClient.h"

namespace bench {

/// The source the service sees for a loopback client: 127.5.x.y stands for 2001:db8:1:xxyy::1
/// and 127.6.x.y for 2001:db8:2:xxyy::1, so that one machine's loopback can play the /64s of two
/// IPv6 /48s; 127.7.x.y stands for 2001:db9:xxyy::1, one /48 each.
inline asio::ip::address fakeIpv6Source(const asio::ip::address& a) {
    if (!a.is_v4()) return a;
    const auto b = a.to_v4().to_bytes();
    if (b[0] != 127 || b[1] < 5 || b[1] > 7) return a;
    asio::ip::address_v6::bytes_type v6{0x20, 0x01, 0x0d, 0xb8, 0, static_cast<unsigned char>(b[1] - 4), b[2], b[3]};
    if (b[1] == 7) v6 = {0x20, 0x01, 0x0d, 0xb9, b[2], b[3]};
    v6[15] = 1;
    return asio::ip::address(asio::ip::address_v6(v6));
}

/// CPU seconds used so far by this process's thread named `name`.
inline double threadCpu(const std::string& name) {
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

/// How long each of a player's sign-ins took (connect to its reply), in seconds; negative when
/// it did not get in.
struct Timings {
    std::mutex mutex;
    std::vector<double> seconds;
    /// Adds one sign-in.
    void add(double s) {
        std::lock_guard lock(mutex);
        seconds.push_back(s);
    }
    /// "N of M in (K within W s: P %; median, slowest)".
    std::string said(double within) {
        std::lock_guard lock(mutex);
        std::vector<double> in;
        for (double s : seconds) {
            if (s >= 0) in.push_back(s);
        }
        std::sort(in.begin(), in.end());
        const auto quick = std::count_if(in.begin(), in.end(), [&](double s) { return s <= within; });
        char text[160];
        std::snprintf(text, sizeof text, "%zu of %zu in (%ld within %.0f s: %.1f %%; median %.2f s, slowest %.2f s)",
                      in.size(), seconds.size(), long(quick), within,
                      100.0 * double(quick) / double(std::max<std::size_t>(seconds.size(), 1)),
                      in.empty() ? 0.0 : in[in.size() / 2], in.empty() ? 0.0 : in.back());
        return text;
    }
};

/// Signs in `key` (a fresh one when none) from `from`, sending the sign-in `delay` after the
/// welcome, over TLS trusting `caFile` when one is given; the seconds it took from the connect,
/// or -1 when it did not get in.
inline double timedSignIn(std::uint16_t port, const std::string& from, const std::string& alias,
                          std::optional<net::KeyPair> key = std::nullopt,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                          const std::string& caFile = "") {
    const auto t0 = std::chrono::steady_clock::now();
    servertest::RawClient c;
    if (!c.connect(static_cast<std::uint16_t>(port), from.c_str())) return -1;
    if (!caFile.empty() && !c.startTls(caFile)) return -1;
    if (!key) key = net::generateKeyPair();
    const auto login = c.login(*key, alias);  // waits for the welcome
    std::this_thread::sleep_for(delay);
    if (!c.ask(login).value("ok", false)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// What the games of a class met on their way in: refusals at connect (the service busy, or
/// another reason), connections closed without a word (or whose TLS handshake failed), and
/// connections closed after their welcome, before their sign-in's reply.
struct Refusals {
    std::atomic<std::size_t> busy{0}, other{0}, reset{0}, closed{0};
};

/// A game signing in a fresh key from `from` on a link of round trip `rtt`, played here: the
/// connection is opened one round trip late (its TCP handshake), a TLS handshake (with `caFile`
/// given) starts one round trip after it, the sign-in goes one round trip after the welcome
/// arrives here (the welcome's way and its own) and the reply takes half of one. Refused or
/// closed, it tries again as the game does: after 1 s, then twice as long each time. The
/// seconds from `t0` until it got in, or -1 when it was not in by `deadline`.
inline double gameSignIn(std::uint16_t port, const std::string& from, const std::string& alias,
                         std::chrono::duration<double> rtt, std::chrono::steady_clock::time_point t0,
                         std::chrono::steady_clock::time_point deadline, Refusals& met,
                         const std::string& caFile = "") {
    using namespace std::chrono_literals;
    const auto key = *net::generateKeyPair();
    std::chrono::duration<double> wait = 1s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(rtt);
        servertest::RawClient c;
        bool connected = c.connect(port, from.c_str());
        if (connected && !caFile.empty()) {
            std::this_thread::sleep_for(rtt);
            connected = c.startTls(caFile);
        }
        const auto first = connected ? c.next(5s) : std::nullopt;
        if (!first) {
            ++met.reset;
        } else if (first->value("ev", "") == "welcome") {
            const std::string nonce = net::fromBase64(first->value("nonce", "")).value_or("");
            const servertest::json login{{"op", "login"},
                                         {"key", net::toBase64(key.publicKey)},
                                         {"sig", net::toBase64(net::sign(key, net::loginMessage(nonce, key.publicKey)))},
                                         {"alias", alias}};
            std::this_thread::sleep_for(rtt);
            const auto reply = c.ask(login, 10s);
            if (reply.value("ok", false)) {
                std::this_thread::sleep_for(rtt / 2);
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
            ++(reply.contains("reason") ? met.other : met.closed);
        } else {
            const bool busy = first && first->value("error", "").find("busy") != std::string::npos;
            ++(busy ? met.busy : met.other);
        }
        std::this_thread::sleep_for(wait);
        wait = std::min<std::chrono::duration<double>>(wait * 2, 30s);
    }
    return -1;
}

}  // namespace bench
