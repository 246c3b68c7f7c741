#pragma once
// A relay between one game and the service on loopback that can hold back the match data the
// service sends to the game, so that a test decides when, in that game's time, each message
// arrives; and can cut the link as a pulled cable does: nothing passes either way, both
// sockets stay open, and what was sent meanwhile arrives once the link is back. Everything
// else passes at once, in both directions. A game that connects again gets a fresh
// connection to the service (refused at once while the link is cut).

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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace relaytest {

/// Listens on 127.0.0.1 (any free port) for a game and joins each of its connections to a
/// connection to the service at 127.0.0.1:`servicePort`, line by line.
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
        if (listen_ >= 0) ::close(listen_);
        for (auto& p : pairs_) p.close();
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
        writeAll(held_.front().first, held_.front().second);
        held_.pop_front();
    }
    /// Cuts the link (`cut`) or mends it. While cut, nothing is read from either side and a
    /// new connection of the game is closed at once; the open ones stay open.
    void cut(bool cut) { cut_ = cut; }
    /// Cuts the link `delay` after the next line from the service that holds `marker` has
    /// passed (a ping, say: at once, so that the game's silence starts with the cut; or just
    /// before the next ping would come, so that it starts almost one interval earlier).
    void cutAfter(std::string marker, std::chrono::milliseconds delay = {}) {
        std::lock_guard lock(mutex_);
        cutAfter_ = std::move(marker);
        cutDelay_ = delay;
    }
    /// True while the link is cut.
    bool isCut() const { return cut_; }
    /// How many connections of the game the relay has joined to the service so far.
    int joined() const { return joined_; }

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

    // One connection of the game and the relay's own to the service for it.
    struct Pair {
        int game = -1, service = -1;
        std::string pending;  // bytes from the service short of a line end
        void close() {
            for (int fd : {game, service})
                if (fd >= 0) ::close(fd);
            game = service = -1;
        }
    };

    // Joins a game that connects to a fresh connection to the service.
    void join() {
        const int g = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (g < 0) return;
        if (cut_) {  // no route: the game's connection ends at once
            ::close(g);
            return;
        }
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
        Pair p;
        p.game = g;
        p.service = s;
        pairs_.push_back(std::move(p));
        ++joined_;
    }

    // Lines from the service: those with the held marker wait, the rest goes on in order.
    void fromService(Pair& p, const char* bytes, std::size_t n) {
        p.pending.append(bytes, n);
        std::lock_guard lock(mutex_);
        for (std::size_t nl; (nl = p.pending.find('\n')) != std::string::npos;) {
            std::string line = p.pending.substr(0, nl + 1);
            p.pending.erase(0, nl + 1);
            if (!holding_.empty() && line.find(holding_) != std::string::npos) {
                held_.emplace_back(p.game, std::move(line));
                changed_.notify_all();
            } else {
                writeAll(p.game, line);
                if (!cutAfter_.empty() && line.find(cutAfter_) != std::string::npos) {
                    cutAfter_.clear();
                    if (cutDelay_.count() == 0) cut_ = true;
                    else cutAt_ = std::chrono::steady_clock::now() + cutDelay_;
                }
            }
        }
    }

    // Passes what one side of `p` has sent; false once that side has closed.
    bool pass(Pair& p, bool fromGame) {
        char chunk[65536];
        const ssize_t n = ::recv(fromGame ? p.game : p.service, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        if (fromGame) writeAll(p.service, std::string(chunk, static_cast<std::size_t>(n)));
        else fromService(p, chunk, static_cast<std::size_t>(n));
        return true;
    }

    void run() {
        while (!stop_) {
            if (cutAt_ && std::chrono::steady_clock::now() >= *cutAt_) {
                cutAt_.reset();
                cut_ = true;
            }
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            const bool cut = cut_;
            for (const auto& p : pairs_) {
                fds.push_back({cut ? -1 : p.game, POLLIN, 0});
                fds.push_back({cut ? -1 : p.service, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), cutAt_ ? 5 : 50) <= 0) continue;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                Pair& p = pairs_[i];
                const bool open = (!fds[1 + 2 * i].revents || pass(p, true)) &&
                                  (!fds[2 + 2 * i].revents || pass(p, false));
                if (!open) {  // both sides close, and the lines held for that game go
                    std::lock_guard lock(mutex_);
                    std::erase_if(held_, [&](const auto& h) { return h.first == p.game; });
                    p.close();
                }
            }
            std::erase_if(pairs_, [](const Pair& p) { return p.game < 0; });
            if (fds[0].revents) join();
        }
    }

    int servicePort_;
    int port_ = 0;
    int listen_ = -1;
    std::vector<Pair> pairs_;  // the relay's thread's alone
    std::atomic<bool> stop_{false}, cut_{false};
    std::atomic<int> joined_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string holding_;   // the marker of the lines held; empty: none
    std::string cutAfter_;  // the marker of the line after which the link is cut; empty: none
    std::chrono::milliseconds cutDelay_{};  // how long after that line
    std::optional<std::chrono::steady_clock::time_point> cutAt_;  // the relay's thread's alone
    std::deque<std::pair<int, std::string>> held_;  // the game socket it goes to, the line
};

}  // namespace relaytest
