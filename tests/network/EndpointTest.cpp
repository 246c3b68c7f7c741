/*
 * Checks parseEndpoint against a table of accepted and refused endpoint texts, and checks that
 * endpointFromEnvironment reads XALVOR_NETWORK and XALVOR_NETWORK_CA. When the network variable is
 * unset, it gives no endpoint and an empty error; when the variable is bad, the error names the
 * bad text. The tests change process environment variables, so the second test unsets them at its
 * start and again at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/network/Endpoint.h"

using platform::network::Endpoint;
using platform::network::endpointFromEnvironment;
using platform::network::parseEndpoint;

TEST(Endpoint, SettingsAreParsed) {
    struct Case {
        const char* text;
        const char* host;  // null: refused
        int port;
        bool tls;
        bool loopback;
    } cases[] = {
        {"47123", "127.0.0.1", 47123, false, true},
        {"tls://5000", "127.0.0.1", 5000, true, true},
        {"127.0.0.1:5000", "127.0.0.1", 5000, false, true},
        {"127.8.9.10:5000", "127.8.9.10", 5000, false, true},
        {"localhost:1", "localhost", 1, false, true},
        {"tls://game.example.org:443", "game.example.org", 443, true, false},
        {"tcp://10.0.0.7:47123", "10.0.0.7", 47123, false, false},
        {"game.example.org", "game.example.org", 47123, false, false},
        {"[::1]:5000", "::1", 5000, false, true},
        {"tls://[2001:db8::7]:65535", "2001:db8::7", 65535, true, false},
        {"[fe80::1]", "fe80::1", 47123, false, false},
        {"0", nullptr, 0, false, false},
        {"65536", nullptr, 0, false, false},
        {"host:0", nullptr, 0, false, false},
        {"host:99999", nullptr, 0, false, false},
        {"host:12ab", nullptr, 0, false, false},
        {"host:-1", nullptr, 0, false, false},
        {"host:", nullptr, 0, false, false},
        {"", nullptr, 0, false, false},
        {"tls://", nullptr, 0, false, false},
        {"::1:5000", nullptr, 0, false, false},
        {"[::1", nullptr, 0, false, false},
        {"[::1]5000", nullptr, 0, false, false},
        {"[not-v6]:5000", nullptr, 0, false, false},
        {"bad host:5000", nullptr, 0, false, false},
        {"a..b:5000", nullptr, 0, false, false},
        {"http://host:80", nullptr, 0, false, false},
        {"host:80/path", nullptr, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = parseEndpoint(c.text);
        if (!c.host) {
            EXPECT_FALSE(e);
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->host, c.host);
        EXPECT_EQ(e->port, c.port);
        EXPECT_EQ(e->tls, c.tls);
        EXPECT_EQ(e->loopback(), c.loopback);
        // The reparsed text is compared with text(), not with c.text, so a row need not be written
        // in the form text() gives.
        EXPECT_EQ(parseEndpoint(e->text())->text(), e->text()) << "text() does not read back";
    }
    // This pins the exact form for TLS with a bracketed IPv6 host.
    EXPECT_EQ(parseEndpoint("tls://[::1]:5000")->text(), "tls://[::1]:5000");
}

TEST(Endpoint, EnvironmentGivesTheServiceAndItsAuthority) {
    ::unsetenv("XALVOR_NETWORK");
    ::unsetenv("XALVOR_NETWORK_CA");
    // The non-empty start shows that the unset case clears the error rather than leaving what was
    // there.
    std::string error = "stale";
    EXPECT_FALSE(endpointFromEnvironment(error));
    EXPECT_EQ(error, "");

    ::setenv("XALVOR_NETWORK", "tls://play.example.org:4000", 1);
    ::setenv("XALVOR_NETWORK_CA", "/etc/xalvor/ca.pem", 1);
    auto e = endpointFromEnvironment(error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), "tls://play.example.org:4000");
    EXPECT_EQ(e->caFile, "/etc/xalvor/ca.pem");

    ::setenv("XALVOR_NETWORK", "play.example.org:port", 1);
    // A port that is not a number is refused.
    EXPECT_FALSE(endpointFromEnvironment(error));
    EXPECT_NE(error.find("play.example.org:port"), std::string::npos);
    ::unsetenv("XALVOR_NETWORK");
    ::unsetenv("XALVOR_NETWORK_CA");
}
