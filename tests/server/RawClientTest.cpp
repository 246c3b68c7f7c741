// A client written from docs/network-protocol.md alone, with OpenSSL and plain sockets and none
// of the project's own networking: it checks the document's worked sign-in example, then, against
// the xalvor-network program run as a process with its own data folder, signs in with a new key,
// changes its alias, reports a score, reads the leaderboard and reports an achievement.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- encodings, as the document gives them -------------------------------------------------

std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// Standard base64 with '=' padding (OpenSSL's block encoding is exactly that).
std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    // The block decoder counts the padding as zero bytes.
    std::size_t pad = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

// ---- Ed25519 ----------------------------------------------------------------------------------

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string publicKeyOf(EVP_PKEY* key) {
    std::string raw(32, '\0');
    std::size_t size = raw.size();
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size);
    return raw;
}

std::string signEd25519(EVP_PKEY* key, std::string_view message) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t size = signature.size();
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
        return {};
    }
    return signature;
}

// What a sign-in signs: "xalvor-login-v2", one zero byte, the welcome's nonce, the public key.
std::string signedBytes(std::string_view nonce, std::string_view publicKey) {
    std::string message("xalvor-login-v2");
    message.push_back('\0');
    message.append(nonce);
    message.append(publicKey);
    return message;
}

// "p" and the first 8 bytes of the key's SHA-256, in lower-case hex.
std::string playerIdOf(std::string_view publicKey) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size(), digest);
    std::string id(1, 'p');
    id += toHex(std::string_view(reinterpret_cast<const char*>(digest), 8));
    return id;
}

// ---- the service as a process -----------------------------------------------------------------

class Service {
public:
    explicit Service(const std::string& dataDir) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execl(XALVOR_NETWORK_BIN, XALVOR_NETWORK_BIN, "--listen", "127.0.0.1:0", "--data", dataDir.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Service() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // The port of its first line, "xalvor-network: listening on HOST:PORT".
    int port() {
        std::string line;
        char c;
        while (line.size() < 200) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        const auto colon = line.rfind(':');
        return line.find("listening on") == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// One JSON object per line, each ended by '\n'.
class Link {
public:
    ~Link() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connect(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    void send(const json& message) {
        const std::string line = message.dump() + "\n";
        ASSERT_EQ(::send(fd_, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
    }
    // The next line as JSON; nothing when none comes within 5 s or the link closes.
    std::optional<json> next() {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return json::parse(line);
            }
            pollfd p{fd_, POLLIN, 0};
            char chunk[4096];
            if (::poll(&p, 1, 5'000) <= 0) return std::nullopt;
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // The next event of kind `ev`, answering pings on the way.
    std::optional<json> event(std::string_view ev) {
        while (auto message = next()) {
            if ((*message)["ev"] == "ping") send({{"op", "pong"}});
            if ((*message)["ev"] == ev) return message;
        }
        return std::nullopt;
    }
    // Sends a request with the next rid and returns its reply.
    json ask(json request) {
        request["rid"] = ++rid_;
        send(request);
        while (auto reply = event("reply")) {
            if ((*reply)["rid"] == rid_) return *reply;
        }
        return {};
    }

private:
    int fd_ = -1;
    std::string buffer_;
    std::int64_t rid_ = 0;
};

// Reads the welcome and signs in with `key` under `alias`.
json signIn(Link& link, EVP_PKEY* key, const std::string& alias) {
    const auto welcome = link.event("welcome");
    if (!welcome || (*welcome)["proto"] != 4) return {};
    const std::string nonce = unbase64((*welcome)["nonce"].get<std::string>());
    if (nonce.size() != 32) return {};
    const std::string publicKey = publicKeyOf(key);
    return link.ask({{"op", "login"},
                     {"key", base64(publicKey)},
                     {"sig", base64(signEd25519(key, signedBytes(nonce, publicKey)))},
                     {"alias", alias}});
}

// The document's worked example, byte for byte.
TEST(RawClient, SignsTheDocumentsWorkedExample) {
    const std::string privateKey = fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(privateKey.data()), 32));
    ASSERT_TRUE(key);
    const std::string publicKey = publicKeyOf(key.get());
    EXPECT_EQ(toHex(publicKey), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    EXPECT_EQ(base64(publicKey), "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    const std::string nonce = unbase64("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    EXPECT_EQ(toHex(nonce), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string message = signedBytes(nonce, publicKey);
    EXPECT_EQ(toHex(message),
              "78616c766f722d6c6f67696e2d763200"
              "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    EXPECT_EQ(base64(signEd25519(key.get(), message)),
              "abdUandqQVhvncG6LvzGfVec4ax4WbGKUv/Wiv0KkAWL8ZuQ4Btn6ktsdb1E93UfOwIHA6CyUZksZpB/BPM6AQ==");
    EXPECT_EQ(playerIdOf(publicKey), "p21fe31dfa154a261");
}

TEST(RawClient, SignsInChangesItsAliasReportsAScoreAndReadsTheLeaderboard) {
    const fs::path data = fs::temp_directory_path() / ("xalvor-raw-client-" + std::to_string(::getpid()));
    fs::create_directories(data);
    {
        Service service(data.string());
        const int port = service.port();
        ASSERT_NE(port, 0);
        const Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
        const std::string id = playerIdOf(publicKeyOf(key.get()));

        // A new key registers a player under its alias.
        Link first;
        ASSERT_TRUE(first.connect(port));
        json reply = signIn(first, key.get(), "Raw Ana");
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["id"], id);
        EXPECT_EQ(reply["alias"], "Raw Ana");

        // A wrong signature is refused with its code.
        Link forger;
        ASSERT_TRUE(forger.connect(port));
        ASSERT_TRUE(forger.event("welcome"));
        reply = forger.ask({{"op", "login"}, {"key", base64(publicKeyOf(key.get()))},
                            {"sig", base64(std::string(64, '\x01'))}, {"alias", "Raw Ana"}});
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(reply["reason"], "bad-signature");

        // The alias is changed by signing in again with the same key under the new one; the
        // older connection is told it was replaced.
        Link second;
        ASSERT_TRUE(second.connect(port));
        reply = signIn(second, key.get(), "Raw Bea");
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["id"], id);
        EXPECT_EQ(reply["alias"], "Raw Bea");
        const auto bye = first.event("bye");
        ASSERT_TRUE(bye);
        EXPECT_EQ((*bye)["reason"], "replaced");

        reply = second.ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 1234}});
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        reply = second.ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 99}});  // the best is kept
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        reply = second.ask({{"op", "scores"}, {"board", "grp.classement"}});
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["scores"], json::parse(R"([{"id":")" + id + R"(","alias":"Raw Bea","rank":1,"value":1234}])"));
        EXPECT_EQ(reply["local"]["value"], 1234);

        reply = second.ask({{"op", "achieve"}, {"id", "grp.facile1"}, {"percent", 50}});
        EXPECT_EQ(reply["ok"], true) << reply.dump();
        reply = second.ask({{"op", "achievements"}});
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        ASSERT_EQ(reply["achievements"].size(), 1u) << reply.dump();
        EXPECT_EQ(reply["achievements"][0]["id"], "grp.facile1");
        EXPECT_EQ(reply["achievements"][0]["percent"], 50);

        // The players it may see: itself.
        reply = second.ask({{"op", "players"}, {"ids", {id}}});
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["players"][0]["alias"], "Raw Bea");
    }
    fs::remove_all(data);
}

}  // namespace
