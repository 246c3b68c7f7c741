#pragma once
// The tests' own client of the game network: a plain socket (or TLS through OpenSSL) that
// speaks JSON lines, with nothing of the game's client library, so it can also misbehave.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "net/Crypto.h"
#include "net/Wire.h"

namespace servertest {

using json = nlohmann::json;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

/// A raw connection to the service.
class RawClient {
public:
    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() { close(); }

    /// Connects to 127.0.0.1:port, from `from` (another loopback address) when given.
    bool connect(std::uint16_t port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }

    /// Connects with TLS, trusting only the certificate in `caFile` (made for "localhost").
    bool connectTls(std::uint16_t port, const std::string& caFile) { return connect(port) && startTls(caFile); }

    /// Takes the connection through its TLS handshake, trusting only the certificate in `caFile`.
    bool startTls(const std::string& caFile) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        if (!ctx_ || SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr) != 1) return false;
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, fd_);
        SSL_set1_host(ssl_, "localhost");
        return SSL_connect(ssl_) == 1;
    }

    /// Sends raw bytes; false when the connection is gone.
    bool sendRaw(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int n = ssl_ ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                               : static_cast<int>(::send(fd_, bytes.data() + done, bytes.size() - done,
                                                         MSG_NOSIGNAL));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool send(const json& j) { return sendRaw(j.dump() + "\n"); }

    /// The next message; nothing on time-out or close.
    std::optional<json> next(Ms timeout = 3s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const auto nl = in_.find('\n'); nl != std::string::npos) {
                json j = json::parse(in_.substr(0, nl), nullptr, false);
                in_.erase(0, nl + 1);
                return j;
            }
            const auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !fill(left)) return std::nullopt;
        }
    }

    /// The next message of kind `ev`; other messages are kept for later.
    std::optional<json> event(const std::string& ev, Ms timeout = 3s) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->value("ev", "") == ev) {
                json j = *it;
                kept_.erase(it);
                return j;
            }
        }
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto j = next(std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()));
            if (!j) return std::nullopt;
            if (j->value("ev", "") == ev) return j;
            kept_.push_back(*j);
        }
        return std::nullopt;
    }

    /// Sends `request` with a fresh rid and waits for its reply.
    json ask(json request, Ms timeout = 3s) {
        const int rid = nextRid_++;
        request["rid"] = rid;
        if (!send(request)) return json{{"lost", true}};
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto reply = event("reply", std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()));
            if (!reply) break;
            if (reply->value("rid", -1) == rid) return *reply;
        }
        return json{{"timeout", true}};
    }

    /// The login request for this connection's nonce, signed with `key`.
    json login(const net::KeyPair& key, const std::string& alias) {
        if (nonce_.empty()) {
            auto welcome = event("welcome");
            if (welcome) nonce_ = net::fromBase64(welcome->value("nonce", "")).value_or("");
        }
        json login{{"op", "login"},
                   {"key", net::toBase64(key.publicKey)},
                   {"sig", net::toBase64(net::sign(key, net::loginMessage(nonce_, key.publicKey)))},
                   {"alias", alias}};
        return login;
    }

    /// Signs in with `key` (a fresh key when none) as `alias`, then sends `photo` (when not
    /// empty) as the game does; the sign-in's reply (the photo's is kept in photoReply).
    json signIn(const std::string& alias, std::optional<net::KeyPair> key = std::nullopt,
                const std::string& photo = "") {
        if (!key) key = net::generateKeyPair();
        key_ = *key;
        json reply = ask(login(key_, alias));
        id = reply.value("id", "");
        if (!photo.empty() && reply.value("ok", false)) {
            photoReply = ask({{"op", "photo"}, {"photo", net::toBase64(photo)}});
        }
        return reply;
    }

    /// True when the service closes the connection within `timeout`; a `bye` that came
    /// before is kept in `bye`.
    bool closedByPeer(Ms timeout = 3s, json* bye = nullptr) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto j = next(std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()));
            if (!j) return closed_;
            if (bye && j->value("ev", "") == "bye") *bye = *j;
        }
        return false;
    }

    void close() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ssl_ = nullptr;
        ctx_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd() const { return fd_; }
    const net::KeyPair& key() const { return key_; }
    std::string id;
    json photoReply;

private:
    bool fill(Ms timeout) {
        if (closed_) return false;
        if (!ssl_ || SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        }
        char buffer[65536];
        const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                           : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        in_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string in_, nonce_;
    std::deque<json> kept_;
    bool closed_ = false;
    int nextRid_ = 1;
    net::KeyPair key_;
};

}  // namespace servertest
