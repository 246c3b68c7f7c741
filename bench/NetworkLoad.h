#pragma once
// The network benchmark's players: many clients of the service, plain or TLS, spread over a
// few threads (each with its own epoll loop and its own share of the clients) and over many
// loopback source addresses (so the service's per-address limit applies as it would to
// players behind separate routers).
//
// Times are taken on the client side only, at the client's send and receive: a line's receive
// time is the moment the read that completed it returned, taken before any line of that wakeup
// is handled. A move goes from one player to the other and straight back; its round trip is the
// sender's receive time less its send time, less the time the echoing player held it (which
// that player measures and sends back with the echo).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "net/Crypto.h"
#include "net/Wire.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

inline std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

/// Set by SIGINT or SIGTERM: every loop ends at its next turn.
inline std::atomic<bool> interrupted{false};

/// The leaderboard the clients report to.
inline constexpr const char* kBoard = "grp.classement";
/// Request id of the login; a report's is 1 + its value.
inline constexpr int kLoginRid = 1;

/// One player.
struct Client {
    enum class State { Idle, Connecting, Handshaking, Open, SignedIn, Done, Failed };

    State state = State::Idle;
    int fd = -1;
    SSL* ssl = nullptr;
    SSL_SESSION* session = nullptr;  // the last session the service gave, for resumption
    sockaddr_in source{};
    ::net::KeyPair key;
    std::string alias, id, match, other;
    bool handshakeOnly = false, initiator = false, reporter = false;
    std::string in, out;
    struct Line {
        std::string text;
        std::int64_t at;  // receive time
    };
    std::vector<Line> lines;
    std::deque<std::pair<std::uint64_t, std::int64_t>> moves;  // sequence, send time
    std::uint64_t sequence = 0;
    std::int64_t reportsSent = 0, lastAcked = 0;
    Clock::time_point nextMove{}, nextReport{};
};

/// What the workers counted in a phase.
struct Tally {
    std::size_t done = 0, handshakes = 0, resumed = 0, matched = 0;
    std::size_t movesSent = 0, reportsSent = 0, reportsAcked = 0;
    std::map<std::string, std::size_t> failures;  // reason, count
    std::vector<double> roundTripsMs;
    Clock::time_point lastDone{};

    void add(const Tally& t) {
        done += t.done;
        handshakes += t.handshakes;
        resumed += t.resumed;
        matched += t.matched;
        movesSent += t.movesSent;
        reportsSent += t.reportsSent;
        reportsAcked += t.reportsAcked;
        for (const auto& [why, n] : t.failures) failures[why] += n;
        roundTripsMs.insert(roundTripsMs.end(), t.roundTripsMs.begin(), t.roundTripsMs.end());
        lastDone = std::max(lastDone, t.lastDone);
    }
};

/// A TLS client context trusting only `caFile`, keeping the sessions the service gives.
inline SSL_CTX* clientContext(const std::string& caFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(ctx, [](SSL* ssl, SSL_SESSION* session) {
        auto* c = static_cast<Client*>(SSL_get_app_data(ssl));
        if (c->session) SSL_SESSION_free(c->session);
        c->session = session;
        return 1;
    });
    if (SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

/// One thread's clients and their event loop.
class Worker {
public:
    Worker(std::uint16_t port, SSL_CTX* tls) : port_(port), tls_(tls), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}
    ~Worker() {
        closeAll();
        for (Client* c : clients_) {
            if (c->session) SSL_SESSION_free(c->session);
            c->session = nullptr;
        }
        ::close(epoll_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void adopt(Client& c) { clients_.push_back(&c); }
    Tally& tally() { return tally_; }

    /// Connects every client, `window` at a time, with or without its last session; each signs
    /// in, or only completes the handshake and takes the welcome (`handshakeOnly`).
    void connectAll(std::size_t window, bool resume, bool handshakeOnly, Clock::time_point deadline) {
        tally_ = {};
        std::size_t next = 0, finished = 0;
        while (finished < clients_.size() && Clock::now() < deadline && !interrupted) {
            while (next < clients_.size() && next - finished < window) {
                open(*clients_[next++], resume, handshakeOnly);
            }
            pump(5);
            finished = 0;
            for (std::size_t i = 0; i < next; ++i) {
                const auto s = clients_[i]->state;
                finished += s == Client::State::SignedIn || s == Client::State::Done || s == Client::State::Failed;
            }
        }
        for (Client* c : clients_) {
            if (c->state != Client::State::SignedIn && c->state != Client::State::Done &&
                c->state != Client::State::Failed) {
                fail(*c, "not finished in time");
            }
        }
    }

    /// Every signed-in client looks for a random match.
    void pairAll(Clock::time_point deadline) {
        tally_ = {};
        std::size_t seeking = 0;
        for (Client* c : clients_) {
            if (c->state != Client::State::SignedIn) continue;
            send(*c, R"({"op":"find"})");
            ++seeking;
        }
        while (tally_.matched < seeking && Clock::now() < deadline && !interrupted) pump(5);
    }

    /// For `seconds`, each match's first player sends a move a second, which the other sends
    /// straight back; one client in `reportEvery` reports an improving score four times a
    /// second. Then waits up to 5 s for what is in flight, echoing other threads' moves until
    /// every worker has all its answers (`draining` counts the workers still waiting).
    void play(double seconds, std::size_t reportEvery, std::atomic<std::size_t>& draining) {
        tally_ = {};
        const auto start = Clock::now();
        std::vector<Client*> movers, reporters;
        std::size_t others = 0;
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& c = *clients_[i];
            if (c.state != Client::State::SignedIn || c.match.empty()) continue;
            if (c.initiator) {
                c.nextMove = start + std::chrono::milliseconds(i * 7919 % 1000);
                movers.push_back(&c);
            } else if (others++ % reportEvery == 0) {
                c.reporter = true;
                c.nextReport = start + std::chrono::milliseconds(i * 7919 % 250);
                reporters.push_back(&c);
            }
        }
        auto byNextMove = [](const Client* a, const Client* b) { return a->nextMove < b->nextMove; };
        auto byNextReport = [](const Client* a, const Client* b) { return a->nextReport < b->nextReport; };
        std::sort(movers.begin(), movers.end(), byNextMove);
        std::sort(reporters.begin(), reporters.end(), byNextReport);
        const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::size_t m = 0, r = 0;  // the next due, in turn (the order stays the same each period)
        while (Clock::now() < end && !interrupted) {
            auto now = Clock::now();
            for (std::size_t k = 0; k < movers.size() && movers[m]->nextMove <= now; ++k) {
                move(*movers[m]);
                movers[m]->nextMove += std::chrono::seconds(1);
                m = (m + 1) % movers.size();
            }
            for (std::size_t k = 0; k < reporters.size() && reporters[r]->nextReport <= now; ++k) {
                report(*reporters[r]);
                reporters[r]->nextReport += std::chrono::milliseconds(250);
                r = (r + 1) % reporters.size();
            }
            pump(1);
        }
        const auto drain = Clock::now() + std::chrono::seconds(5);
        auto waiting = [&] {
            for (Client* c : movers) if (!c->moves.empty() && c->state == Client::State::SignedIn) return true;
            for (Client* c : reporters) if (c->lastAcked < c->reportsSent && c->state == Client::State::SignedIn) return true;
            return false;
        };
        bool counted = false;
        while (draining > 0 && Clock::now() < drain && !interrupted) {
            if (!counted && !waiting()) {
                counted = true;
                --draining;
            }
            pump(5);
        }
        for (Client* c : reporters) tally_.reportsAcked += static_cast<std::size_t>(c->lastAcked);
    }

    /// Closes every connection (a TLS close_notify first); sessions are kept.
    void closeAll() {
        for (Client* c : clients_) {
            closeConnection(*c);
            c->state = Client::State::Idle;
        }
    }

private:
    void open(Client& c, bool resume, bool handshakeOnly) {
        closeConnection(c);
        c.handshakeOnly = handshakeOnly;
        c.match.clear();
        c.initiator = false;
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (c.fd < 0) return fail(c, std::string("socket: ") + std::strerror(errno));
        const int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::bind(c.fd, reinterpret_cast<const sockaddr*>(&c.source), sizeof c.source) != 0) {
            return fail(c, std::string("bind: ") + std::strerror(errno));
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(c.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            return fail(c, std::string("connect: ") + std::strerror(errno));
        }
        if (tls_) {
            c.ssl = SSL_new(tls_);
            SSL_set_fd(c.ssl, c.fd);
            SSL_set_connect_state(c.ssl);
            SSL_set_app_data(c.ssl, &c);
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c.ssl), "127.0.0.1");
            if (resume && c.session) SSL_set_session(c.ssl, c.session);
        }
        c.state = Client::State::Connecting;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.ptr = &c;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    }

    void closeConnection(Client& c) {
        if (c.ssl) {
            // A close_notify after the handshake: the session stays resumable.
            if (SSL_is_init_finished(c.ssl)) SSL_shutdown(c.ssl);
            ERR_clear_error();
            SSL_free(c.ssl);
            c.ssl = nullptr;
        }
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
        c.in.clear();
        c.out.clear();
        c.lines.clear();
        c.moves.clear();
    }

    void fail(Client& c, const std::string& why) {
        ++tally_.failures[why];
        closeConnection(c);
        c.state = Client::State::Failed;
    }

    void finish(Client& c, Client::State state) {
        c.state = state;
        tally_.lastDone = std::max(tally_.lastDone, Clock::now());
        ++tally_.done;
    }

    void pump(int timeoutMs) {
        epoll_event events[256];
        const int n = ::epoll_wait(epoll_, events, 256, timeoutMs);
        touched_.clear();
        for (int k = 0; k < n; ++k) {  // every read first, each stamped as it returns
            Client& c = *static_cast<Client*>(events[k].data.ptr);
            if (c.fd < 0) continue;
            drive(c);
            if (!c.lines.empty()) touched_.push_back(&c);
        }
        for (Client* c : touched_) {  // then what was read
            std::vector<Client::Line> lines;
            lines.swap(c->lines);
            for (const auto& line : lines) {
                if (c->fd < 0) break;
                handle(*c, json::parse(line.text, nullptr, false), line.at);
            }
        }
    }

    void drive(Client& c) {
        if (c.state == Client::State::Connecting) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) return fail(c, std::string("connect: ") + std::strerror(error));
            c.state = c.ssl ? Client::State::Handshaking : Client::State::Open;
        }
        if (c.state == Client::State::Handshaking) {
            const int r = SSL_do_handshake(c.ssl);
            if (r != 1) {
                const int e = SSL_get_error(c.ssl, r);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
                char text[256] = "closed by the service";
                if (const unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
                ERR_clear_error();
                return fail(c, std::string("TLS handshake: ") + text);
            }
            ++tally_.handshakes;
            tally_.resumed += SSL_session_reused(c.ssl) == 1;
            c.state = Client::State::Open;
        }
        flush(c);
        if (c.fd >= 0) readAll(c);
    }

    void readAll(Client& c) {
        char buffer[16384];
        for (;;) {
            ssize_t n;
            if (c.ssl) {
                n = SSL_read(c.ssl, buffer, sizeof buffer);
                if (n <= 0) {
                    const int e = SSL_get_error(c.ssl, static_cast<int>(n));
                    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
                    ERR_clear_error();
                    return fail(c, "closed by the service");
                }
            } else {
                n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                if (n <= 0) return fail(c, "closed by the service");
            }
            const std::int64_t at = nowNs();
            c.in.append(buffer, static_cast<std::size_t>(n));
            std::size_t start = 0, end;
            while ((end = c.in.find('\n', start)) != std::string::npos) {
                c.lines.push_back({c.in.substr(start, end - start), at});
                start = end + 1;
            }
            c.in.erase(0, start);
        }
    }

    void send(Client& c, const std::string& line) {
        c.out += line;
        c.out += '\n';
        flush(c);
    }

    void flush(Client& c) {
        while (!c.out.empty() && c.fd >= 0 && (c.state == Client::State::Open || c.state == Client::State::SignedIn)) {
            ssize_t n;
            if (c.ssl) {
                n = SSL_write(c.ssl, c.out.data(), static_cast<int>(c.out.size()));
                if (n <= 0) {
                    const int e = SSL_get_error(c.ssl, static_cast<int>(n));
                    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
                    ERR_clear_error();
                    return fail(c, "write failed");
                }
            } else {
                n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                if (n < 0) return fail(c, std::string("write: ") + std::strerror(errno));
            }
            c.out.erase(0, static_cast<std::size_t>(n));
        }
    }

    void move(Client& c) {
        if (c.state != Client::State::SignedIn) return;
        std::string payload(8, '\0');
        const std::uint64_t sequence = ++c.sequence;
        std::memcpy(payload.data(), &sequence, 8);
        const std::string line = json{{"op", "send"}, {"match", c.match}, {"data", ::net::toBase64(payload)}}.dump();
        c.moves.emplace_back(sequence, nowNs());
        ++tally_.movesSent;
        send(c, line);
    }

    void report(Client& c) {
        if (c.state != Client::State::SignedIn) return;
        const std::int64_t value = ++c.reportsSent;
        ++tally_.reportsSent;
        send(c, json{{"op", "report"}, {"board", kBoard}, {"value", value}, {"rid", kLoginRid + value}}.dump());
    }

    void handle(Client& c, const json& m, std::int64_t at) {
        if (!m.is_object()) return;
        const std::string ev = m.value("ev", "");
        if (ev == "welcome") {
            if (c.handshakeOnly) {
                closeConnection(c);
                return finish(c, Client::State::Done);
            }
            const auto nonce = ::net::fromBase64(m.value("nonce", "")).value_or("");
            send(c, json{{"op", "login"}, {"rid", kLoginRid}, {"key", ::net::toBase64(c.key.publicKey)},
                         {"sig", ::net::toBase64(::net::sign(c.key, ::net::loginMessage(nonce, c.key.publicKey)))},
                         {"alias", c.alias}}.dump());
        } else if (ev == "reply") {
            const std::int64_t rid = m.value("rid", std::int64_t{0});
            if (!m.value("ok", false)) {
                const std::string why = "refused (" + m.value("reason", std::string("?")) + ")";
                if (rid == kLoginRid) return fail(c, why);
                ++tally_.failures[why];
            } else if (rid == kLoginRid && c.state == Client::State::Open) {
                c.id = m.value("id", "");
                finish(c, Client::State::SignedIn);
            } else if (rid > kLoginRid) {
                c.lastAcked = std::max(c.lastAcked, rid - kLoginRid);
            }
        } else if (ev == "match") {
            const auto& players = m["players"];
            c.match = m.value("match", "");
            c.other = players.is_array() && !players.empty() && players[0].is_string() ? players[0].get<std::string>() : "";
            c.initiator = c.id < c.other;
            ++tally_.matched;
        } else if (ev == "data") {
            echoOrTime(c, ::net::fromBase64(m.value("data", "")).value_or(""), at);
        } else if (ev == "ping") {
            send(c, R"({"op":"pong"})");
        } else if (ev == "bye") {
            fail(c, "closed by the service (" + m.value("reason", std::string("?")) + ")");
        }
    }

    // A move from the other player goes straight back with the time it was held here; an
    // echo of this player's own move gives its round trip.
    void echoOrTime(Client& c, const std::string& payload, std::int64_t at) {
        if (payload.size() == 8 && !c.initiator) {
            std::string echo = payload + std::string(8, '\0');
            const std::int64_t held = nowNs() - at;
            std::memcpy(echo.data() + 8, &held, 8);
            return send(c, json{{"op", "send"}, {"match", c.match}, {"data", ::net::toBase64(echo)}}.dump());
        }
        if (payload.size() != 16 || !c.initiator) return;
        std::uint64_t sequence;
        std::int64_t held;
        std::memcpy(&sequence, payload.data(), 8);
        std::memcpy(&held, payload.data() + 8, 8);
        while (!c.moves.empty() && c.moves.front().first < sequence) c.moves.pop_front();
        if (c.moves.empty() || c.moves.front().first != sequence) return;
        tally_.roundTripsMs.push_back(static_cast<double>(at - c.moves.front().second - held) / 1e6);
        c.moves.pop_front();
    }

    std::uint16_t port_;
    SSL_CTX* tls_;
    int epoll_;
    std::vector<Client*> clients_;
    std::vector<Client*> touched_;
    Tally tally_;
};

/// Runs `phase` on every worker, each on its own thread, and adds up what they counted.
template <class Phase>
Tally onEveryWorker(std::vector<std::unique_ptr<Worker>>& workers, Phase phase) {
    std::vector<std::thread> threads;
    for (auto& w : workers) threads.emplace_back([&w, &phase] { phase(*w); });
    for (auto& t : threads) t.join();
    Tally total;
    for (auto& w : workers) total.add(w->tally());
    return total;
}

}  // namespace bench
