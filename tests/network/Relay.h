#pragma once
// A relay between one game and the service on loopback that can hold back the match data the
// service sends to the game, so that a test decides when, in that game's time, each message
// arrives. Everything else passes at once, in both directions.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace relaytest {

/// Listens on 127.0.0.1 (any free port) for one game and joins it to the service at
/// 127.0.0.1:`servicePort`, line by line.
class Relay {
public:
    explicit Relay(int servicePort) : servicePort_(servicePort) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = address(0);
        socklen_t n = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : {listen_, game_, service_})
            if (fd >= 0) ::close(fd);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    /// The port the game connects to (0 when the relay could not listen).
    int port() const { return port_; }

    /// From now on, the lines for the game that hold `marker` (by default, match data) wait
    /// in the relay until released.
    void hold(std::string marker = "\"ev\":\"data\"") {
        std::lock_guard lock(mutex_);
        holding_ = std::move(marker);
    }
    /// Waits up to `seconds` (real time) until `n` messages wait; true when they do.
    bool waitHeld(std::size_t n, double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return held_.size() >= n; });
    }
    /// Hands the oldest waiting message to the game: it is in the game's socket on return,
    /// so the game reads it in its next frame. Holding goes on.
    void releaseOne() {
        std::lock_guard lock(mutex_);
        if (held_.empty()) return;
        writeAll(game_, held_.front());
        held_.pop_front();
    }

private:
    static sockaddr_in address(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static void writeAll(int fd, const std::string& bytes) {
        for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }

    // Joins the first game that connects to a fresh connection to the service.
    void join() {
        const int g = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (g < 0) return;
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = address(servicePort_);
        if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(g);
            if (s >= 0) ::close(s);
            return;
        }
        for (int fd : {g, s}) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        std::lock_guard lock(mutex_);
        game_ = g;
        service_ = s;
    }

    // Lines from the service: those with the held marker wait, the rest goes on in order.
    void fromService(const char* bytes, std::size_t n) {
        pending_.append(bytes, n);
        std::lock_guard lock(mutex_);
        for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, nl + 1);
            pending_.erase(0, nl + 1);
            if (!holding_.empty() && line.find(holding_) != std::string::npos) {
                held_.push_back(std::move(line));
                changed_.notify_all();
            } else {
                writeAll(game_, line);
            }
        }
    }

    void run() {
        char chunk[65536];
        while (!stop_) {
            if (game_ < 0) {
                pollfd p{listen_, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0) join();
                continue;
            }
            pollfd p[2] = {{game_, POLLIN, 0}, {service_, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[0].revents) {
                const ssize_t n = ::recv(game_, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                writeAll(service_, std::string(chunk, static_cast<std::size_t>(n)));
            }
            if (p[1].revents) {
                const ssize_t n = ::recv(service_, chunk, sizeof chunk, 0);
                if (n <= 0) return;
                fromService(chunk, static_cast<std::size_t>(n));
            }
        }
    }

    int servicePort_;
    int port_ = 0;
    int listen_ = -1, game_ = -1, service_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string holding_;  // the marker of the lines held; empty: none
    std::deque<std::string> held_;
    std::string pending_;  // bytes from the service short of a line end
};

}  // namespace relaytest
