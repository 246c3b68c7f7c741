// One game-network service under load: 10,000 signed-in clients in 5,000 matches, each match
// exchanging a move every second, and a flood of score reports alongside. Prints sign-ins
// per second, the relay round-trip (p50, p99) and the service's memory. The service runs in
// a child process (each side holds 10,000 descriptors); everything is on loopback and the
// run ends by itself.
//
//   bench_network [CLIENTS [SECONDS]]     (defaults: 10000 clients, 10 s of play)

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/Crypto.h"
#include "net/Wire.h"
#include "server/Service.h"

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

struct Client {
    int fd = -1;
    std::string in, out;
    bool signedIn = false, initiator = false, reporter = false;
    std::string id, match;
    Clock::time_point nextMove{}, nextReport{};
};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The service in a child process; its port comes back through a pipe.
pid_t startService(const std::string& dir, std::uint16_t& port) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        server::Options o;
        o.dataDir = dir;
        o.maxConnections = 30000;
        o.maxPerAddress = 30000;
        // Every client is a new player, from one address, signing in 500 at a time.
        o.guestsPerAddress = 30000;
        o.guestShare = 0.5;
        o.veteranShare = 0;
        o.registrations.sourceBurst = o.registrations.totalBurst = 1e9;
        o.rate = 1000;
        o.burst = 1000;
        o.log = [](const std::string&) {};
        server::Service service(o);
        std::string error;
        std::uint16_t p = 0;
        if (service.start(error)) p = service.port();
        else std::fprintf(stderr, "bench_network: %s\n", error.c_str());
        [[maybe_unused]] auto n = ::write(pipeFds[1], &p, sizeof p);
        if (p) service.wait();  // until killed
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    if (::read(pipeFds[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(pipeFds[0]);
    return pid;
}

long rssKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

class Load {
public:
    Load(std::uint16_t port, std::size_t count) : port_(port), clients_(count) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    }

    // Connects every client (a bounded number at a time) and signs it in.
    double signIn(Clock::time_point deadline) {
        const auto start = Clock::now();
        std::size_t next = 0;
        while (signedIn_ < clients_.size() && Clock::now() < deadline) {
            while (next < clients_.size() && next - signedIn_ < 500) open(next++);
            pump(10);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Every client looks for a random match.
    void pair(Clock::time_point deadline) {
        for (auto& c : clients_) send(c, R"({"op":"find"})");
        while (matched_ < clients_.size() && Clock::now() < deadline) pump(10);
    }

    // Moves (initiator sends, the other echoes) and score reports for `seconds`.
    void play(double seconds, std::size_t reporters) {
        const auto start = Clock::now();
        std::size_t r = 0;
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            auto& c = clients_[i];
            c.nextMove = start + std::chrono::milliseconds(i % 1000);
            if (!c.initiator && r < reporters) {
                c.reporter = true;
                c.nextReport = start + std::chrono::milliseconds(i % 250);
                ++r;
            }
        }
        const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            const auto now = Clock::now();
            for (auto& c : clients_) {
                if (c.initiator && !c.match.empty() && now >= c.nextMove) {
                    c.nextMove += std::chrono::seconds(1);
                    std::string stamp(8, '\0');
                    const std::int64_t t = nowNs();
                    std::memcpy(stamp.data(), &t, 8);
                    send(c, json{{"op", "send"}, {"match", c.match}, {"data", net::toBase64(stamp)}}.dump());
                }
                if (c.reporter && now >= c.nextReport) {
                    c.nextReport += std::chrono::milliseconds(250);
                    ++reportsSent_;
                    send(c, R"({"op":"report","board":"grp.classement","value":)" +
                                std::to_string(reportsSent_ % 100000) + R"(,"rid":7})");
                }
            }
            pump(1);
        }
    }

    std::vector<double> rtts;
    std::size_t signedIn_ = 0, matched_ = 0, reportsSent_ = 0, reportsAcked_ = 0;

private:
    void open(std::size_t i) {
        Client& c = clients_[i];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port_);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
        ev.data.u64 = i;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    }

    void send(Client& c, const std::string& line) {
        c.out += line;
        c.out += '\n';
        flush(c);
    }

    void flush(Client& c) {
        while (!c.out.empty()) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            c.out.erase(0, static_cast<std::size_t>(n));
        }
    }

    void pump(int timeoutMs) {
        epoll_event events[512];
        const int n = ::epoll_wait(epoll_, events, 512, timeoutMs);
        for (int k = 0; k < n; ++k) {
            Client& c = clients_[events[k].data.u64];
            if (events[k].events & EPOLLOUT) flush(c);
            if (events[k].events & EPOLLIN) read(c);
        }
    }

    void read(Client& c) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0) c.in.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0, end;
        while ((end = c.in.find('\n', start)) != std::string::npos) {
            handle(c, json::parse(std::string_view(c.in).substr(start, end - start), nullptr, false));
            start = end + 1;
        }
        c.in.erase(0, start);
    }

    void handle(Client& c, const json& m) {
        if (!m.is_object()) return;
        const std::string ev = m.value("ev", "");
        if (ev == "welcome") {
            const auto nonce = net::fromBase64(m.value("nonce", "")).value_or("");
            // Each client has its own key; making one per client costs the bench, not the service.
            const auto key = net::generateKeyPair();
            send(c, json{{"op", "login"}, {"rid", 1}, {"key", net::toBase64(key->publicKey)},
                         {"sig", net::toBase64(net::sign(*key, net::loginMessage(nonce, key->publicKey)))},
                         {"alias", "bench" + std::to_string(&c - clients_.data())}}.dump());
        } else if (ev == "reply" && m.value("rid", 0) == 1 && !c.signedIn) {
            if (!m.value("ok", false)) return;
            c.signedIn = true;
            c.id = m.value("id", "");
            ++signedIn_;
        } else if (ev == "reply" && m.value("rid", 0) == 7) {
            reportsAcked_ += m.value("ok", false);
        } else if (ev == "match") {
            c.match = m.value("match", "");
            c.initiator = c.id < m["players"][0].get<std::string>();
            ++matched_;
        } else if (ev == "data") {
            if (!c.initiator) {
                send(c, json{{"op", "send"}, {"match", c.match}, {"data", m["data"]}}.dump());
                return;
            }
            const auto stamp = net::fromBase64(m.value("data", "")).value_or("");
            if (stamp.size() != 8) return;
            std::int64_t t;
            std::memcpy(&t, stamp.data(), 8);
            rtts.push_back(static_cast<double>(nowNs() - t) / 1e6);
        } else if (ev == "ping") {
            send(c, R"({"op":"pong"})");
        }
    }

    std::uint16_t port_;
    std::vector<Client> clients_;
    int epoll_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::size_t clients = argc > 1 ? std::strtoul(argv[1], nullptr, 10) & ~std::size_t(1) : 10000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    ::alarm(static_cast<unsigned>(seconds) + 120);  // ends by itself whatever happens
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < clients + 100) {
        std::fprintf(stderr, "bench_network: needs %zu descriptors, the limit is %lu\n", clients + 100,
                     static_cast<unsigned long>(files.rlim_cur));
        return 1;
    }
    char pattern[] = "/tmp/xalvor-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::uint16_t port = 0;
    const pid_t service = startService(dir, port);
    if (!port) return 1;

    Load load(port, clients);
    const double signInTime = load.signIn(Clock::now() + std::chrono::seconds(60));
    std::printf("sign-ins: %zu in %.2f s (%.0f per second)\n", load.signedIn_, signInTime,
                static_cast<double>(load.signedIn_) / signInTime);
    load.pair(Clock::now() + std::chrono::seconds(30));
    std::printf("matches: %zu\n", load.matched_ / 2);
    load.play(seconds, clients / 20);
    auto& rtt = load.rtts;
    std::sort(rtt.begin(), rtt.end());
    auto pct = [&](double p) { return rtt.empty() ? 0.0 : rtt[static_cast<std::size_t>(p * static_cast<double>(rtt.size() - 1))]; };
    std::printf("relay round-trip over %zu moves: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", rtt.size(),
                pct(0.50), pct(0.99), rtt.empty() ? 0.0 : rtt.back());
    std::printf("score reports: %zu sent, %zu acknowledged (%.0f per second)\n", load.reportsSent_,
                load.reportsAcked_, static_cast<double>(load.reportsAcked_) / seconds);
    std::printf("service memory: RSS %.1f MB, peak %.1f MB\n", static_cast<double>(rssKb(service, "VmRSS:")) / 1024,
                static_cast<double>(rssKb(service, "VmHWM:")) / 1024);
    ::kill(service, SIGKILL);
    ::waitpid(service, nullptr, 0);
    std::filesystem::remove_all(dir);
    return 0;
}
