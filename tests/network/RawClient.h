#pragma once
// The tests' own client of the game network: a plain socket speaking the wire protocol line
// by line, signing in with its own key, and free to send what an honest game never would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "net/Crypto.h"
#include "net/Wire.h"

namespace rawclient {

using Json = nlohmann::json;

/// A signed-in connection to the service on 127.0.0.1:`port`.
class RawClient {
public:
    /// Connects and signs in as `alias` with a fresh key; `ok()` tells whether it worked.
    RawClient(int port, const std::string& alias) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        const auto welcome = next("welcome");
        const auto key = net::generateKeyPair();
        if (!welcome || !key) return;
        const auto nonce = net::fromBase64(welcome->value("nonce", ""));
        if (!nonce) return;
        send({{"op", "login"},
              {"rid", 1},
              {"key", net::toBase64(key->publicKey)},
              {"sig", net::toBase64(net::sign(*key, net::loginMessage(*nonce, key->publicKey)))},
              {"alias", alias}});
        const auto reply = next("reply");
        if (reply && reply->value("ok", false) == true) id_ = reply->value("id", "");
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    /// Whether it is signed in.
    bool ok() const { return !id_.empty(); }
    /// Its player id.
    const std::string& id() const { return id_; }

    /// Sends one request.
    void send(const Json& request) {
        const std::string line = request.dump() + '\n';
        for (std::size_t at = 0; at < line.size();) {
            const ssize_t n = ::send(fd_, line.data() + at, line.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    /// Sends the 8-byte match message {0, number} on `match`.
    void sendNumber(const std::string& match, std::uint32_t number) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(number >> (8 * i));
        send({{"op", "send"}, {"match", match}, {"data", net::toBase64(bytes)}});
    }

    /// The next event of kind `ev` (others are skipped and answered when they are pings),
    /// or nothing after `seconds` or when the connection ends.
    std::optional<Json> next(const std::string& ev, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (auto line = takeLine()) {
                auto j = Json::parse(*line, nullptr, false);
                if (!j.is_object()) continue;
                if (j.value("ev", "") == "ping") send({{"op", "pong"}});
                if (j.value("ev", "") == ev) return j;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (fd_ < 0 || left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                continue;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    /// The number of a received `data` event's 8-byte message, or nothing.
    static std::optional<std::uint32_t> number(const Json& data) {
        const auto bytes = net::fromBase64(data.value("data", ""));
        if (!bytes || bytes->size() < 8) return std::nullopt;
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t((*bytes)[4 + i])) << (8 * i);
        return n;
    }

private:
    std::optional<std::string> takeLine() {
        const auto nl = buffer_.find('\n');
        if (nl == std::string::npos) return std::nullopt;
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
    }

    int fd_ = -1;
    std::string id_;
    std::string buffer_;
};

}  // namespace rawclient
