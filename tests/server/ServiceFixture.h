#pragma once
// A service started in-process on a free loopback port with a temporary data folder and
// short time-outs, and signed-in raw clients of it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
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
        // Tests register many players from one address; the tests of that limit lower it.
        options_.sourceRegistrationBurst = options_.registrationBurst = 10000;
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

    /// A connected client (not signed in).
    std::unique_ptr<RawClient> connect(const char* from = nullptr) {
        auto c = std::make_unique<RawClient>();
        EXPECT_TRUE(c->connect(port_, from));
        return c;
    }

    /// A client signed in as `alias`.
    std::unique_ptr<RawClient> player(const std::string& alias, const std::string& photo = "") {
        auto c = connect();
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
