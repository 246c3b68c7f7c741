#pragma once
// A service started in-process on a free loopback port with a temporary data folder and
// short time-outs, and signed-in raw clients of it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RawClient.h"
#include "server/Service.h"

namespace servertest {

/// A temporary folder, removed with everything in it.
struct TempDir {
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-server-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        options_.dataDir = dir_.path;
        // Tests register many players (with photos) from one address; the tests of those
        // limits lower them.
        for (auto* rates : {&options_.registrations, &options_.photos}) {
            rates->sourceBurst = rates->totalBurst = 10000;
        }
        options_.registrations.networkBurst = 10000;
        // Tests pair the same players again and again, leaving each match at once; the tests
        // of fair pairing set these waits themselves.
        options_.leaveCooldown = Ms(0);
        options_.rematchGap = Ms(0);
        // Tests count log lines per connection, all from one address; the tests of the
        // summaries per network and of the log's budget set them.
        options_.logInterval = Ms(0);
        options_.logBudget = 0;
        options_.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
    }
    void TearDown() override { service_.reset(); }

    /// Starts (or restarts) the service with options_.
    void start() {
        service_.reset();
        service_ = std::make_unique<server::Service>(options_);
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        port_ = service_->port();
    }

    /// Serves TLS with a certificate made for "localhost"; the certificate's file (call before
    /// start()).
    std::string useTls() {
        const std::string cert = dir_.file("cert.pem"), key = dir_.file("key.pem");
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                                 "-subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(make.c_str()), 0);
        options_.tlsCert = cert;
        options_.tlsKey = key;
        return cert;
    }

    /// A connected client (not signed in).
    std::unique_ptr<RawClient> connect(const char* from = nullptr) {
        auto c = std::make_unique<RawClient>();
        EXPECT_TRUE(c->connect(port_, from));
        return c;
    }

    /// A client signed in as `alias` (from `from`, another loopback address, when given).
    std::unique_ptr<RawClient> player(const std::string& alias, const std::string& photo = "",
                                      const char* from = nullptr) {
        auto c = connect(from);
        const json reply = c->signIn(alias, std::nullopt, photo);
        EXPECT_EQ(reply.value("ok", false), true) << alias << ": " << reply.dump();
        return c;
    }

    /// Pairs two players in a random match; the match id.
    std::string pair(RawClient& a, RawClient& b) {
        EXPECT_TRUE(a.ask({{"op", "find"}}).value("ok", false));
        EXPECT_TRUE(b.ask({{"op", "find"}}).value("ok", false));
        auto ma = a.event("match"), mb = b.event("match");
        EXPECT_TRUE(ma && mb);
        if (!ma || !mb) return "";
        EXPECT_EQ((*ma)["match"], (*mb)["match"]);
        EXPECT_EQ((*ma)["players"], json::array({b.id}));
        return (*ma)["match"];
    }

    /// Pairs two players who then play: each sends `moves` match messages, which the other
    /// gets, and `a` leaves. True when all of it arrived.
    bool play(RawClient& a, RawClient& b, int moves = server::limits::kFinishedMessages) {
        const std::string match = pair(a, b);
        for (int i = 0; i < moves && !match.empty(); ++i) {
            for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                const std::string data = net::toBase64(std::string(8, char('0' + i)));
                from->send({{"op", "send"}, {"match", match}, {"data", data}});
                auto got = to->event("data");
                if (!got || (*got)["data"] != data) return false;
            }
        }
        return !match.empty() && a.send({{"op", "leave"}, {"match", match}}) && b.event("state");
    }

    /// Waits up to `timeout` for `done`; true when it came.
    template <class F>
    static bool eventually(F done, Ms timeout = 2s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    /// Log lines containing `text`.
    std::size_t logged(const std::string& text) {
        std::lock_guard lock(logMutex_);
        std::size_t n = 0;
        for (const auto& line : log_) n += line.find(text) != std::string::npos;
        return n;
    }

    TempDir dir_;
    server::Options options_;
    std::unique_ptr<server::Service> service_;
    std::uint16_t port_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

}  // namespace servertest
