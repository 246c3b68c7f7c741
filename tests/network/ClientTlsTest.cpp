#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "network/ClientHarness.h"
#include "support/FifoGuard.h"
#include "platform/network/Connection.h"
#include "server/Service.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// Certificates made for the test by the openssl tool, in a folder removed afterwards.
class ClientTls : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/xalvor-tls-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(makeCertificate("good", "IP:127.0.0.1,DNS:localhost"));
        ASSERT_TRUE(makeCertificate("other", "IP:127.0.0.1,DNS:localhost"));
        ASSERT_TRUE(makeCertificate("elsewhere", "DNS:elsewhere.test"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // A self-signed certificate NAME.pem and its key NAME.key for the names `san`.
    bool makeCertificate(const std::string& name, const std::string& san) const {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                    " -subj /CN=xalvor-test -addext subjectAltName=" + san +
                                    " -keyout " + file(name + ".key") + " -out " + file(name + ".pem") +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    ScriptedService::Options tls(const std::string& name) const {
        ScriptedService::Options o;
        o.certFile = file(name + ".pem");
        o.keyFile = file(name + ".key");
        return o;
    }

    Endpoint endpoint(std::uint16_t port, const std::string& ca) const {
        Endpoint e;
        e.port = port;
        e.tls = true;
        e.caFile = ca;
        return e;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(ClientTls, SignsInWithTheServiceCertificateAsAuthority) {
    ScriptedService service(tls("good"));
    ClientHarness h;
    h.client.connect(endpoint(service.port(), file("good.pem")));
    const SignIn s = h.signIn();
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(h.report(), Delivery::Acknowledged);
    EXPECT_EQ(h.count(Event::Kind::Lost), 0u);
}

// What the game sends over TLS leaves when it is sent, not with its next poll.
TEST_F(ClientTls, ALineWrittenBehindAnotherLeavesWithoutAnotherPoll) {
    ScriptedService service(tls("good"));
    ClientHarness h;
    h.client.connect(endpoint(service.port(), file("good.pem")));
    ASSERT_TRUE(h.signIn().ok);
    h.expectSendsWithoutPolling(service);
}

// A certificate that the authority did not sign, or that names another host, is refused
// before anything is sent; the Lost event says why.
TEST_F(ClientTls, RefusesWhatItCannotTrust) {
    testsupport::FifoGuard fifo(file("fifo.pem"));
    ASSERT_TRUE(fifo.ok());
    fs::create_directory(dir_ / "folder.pem");
    {
        std::ofstream(dir_ / "huge.pem") << std::string(2 * 1024 * 1024, '-');
        std::ofstream(dir_ / "text.pem") << "not a certificate\n";
    }
    struct Case {
        const char* name;
        const char* served;  // the service's certificate
        std::string ca;      // the client's authority file
        const char* error;   // part of the Lost event's text
        const char* reason;  // the start of its short form for the window
    } cases[] = {
        {"WrongAuthority", "good", file("other.pem"), "certificate of the game network at tls://127.0.0.1:",
         "certificate refused: self"},
        {"AnotherHostsCertificate", "elsewhere", file("elsewhere.pem"), "mismatch", "certificate refused: IP address mismatch"},
        {"UnreadableAuthorityFile", "good", file("missing.pem"), "cannot read the certificate file", ""},
        {"AuthorityFileIsAFifo", "good", file("fifo.pem"), "is not a regular file", ""},
        {"AuthorityFileIsAFolder", "good", file("folder.pem"), "is not a regular file", ""},
        {"AuthorityFileTooLarge", "good", file("huge.pem"), "is larger than", ""},
        {"AuthorityFileHoldsNoCertificate", "good", file("text.pem"), "cannot read the certificate file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedService service(tls(c.served));
        ClientHarness h;
        h.client.connect(endpoint(service.port(), c.ca));
        std::optional<SignIn> signIn;
        h.client.authenticate(h.key, "Zoé", "", [&](const SignIn& s) { signIn = s; });
        ASSERT_TRUE(h.until([&] { return signIn.has_value(); }));
        EXPECT_EQ(signIn->reason, "unreachable");
        ASSERT_EQ(h.count(Event::Kind::Lost), 1u);
        EXPECT_NE(h.events.back().error.find(c.error), std::string::npos) << h.events.back().error;
        EXPECT_EQ(h.events.back().reason.substr(0, std::string(c.reason).size()), c.reason) << h.events.back().reason;
        if (!*c.reason) {
            EXPECT_EQ(h.events.back().reason, "");
        }
        EXPECT_TRUE(service.requests().empty());
    }
    EXPECT_FALSE(fifo.released()) << "the FIFO was waited on";
}

// A TLS client meeting a plain service fails the handshake instead of reading its lines.
TEST_F(ClientTls, APlainServiceIsNotTakenForASecureOne) {
    ScriptedService service;
    ClientHarness h;
    h.client.connect(endpoint(service.port(), file("good.pem")));
    ASSERT_TRUE(h.until([&] { return h.count(Event::Kind::Lost) == 1; }));
    EXPECT_NE(h.events.back().error.find("secure connection"), std::string::npos) << h.events.back().error;
}

// A reconnection to the same service resumes the TLS session of the last connection; one
// checked against another authority is not offered it, so its certificate is checked again.
TEST_F(ClientTls, ReconnectingResumesTheSessionOfTheSameService) {
    server::Options o;
    o.dataDir = file("service");
    o.tlsCert = file("good.pem");
    o.tlsKey = file("good.key");
    o.log = [](const std::string&) {};
    server::Service service(o);
    std::string error;
    ASSERT_TRUE(service.start(error)) << error;

    using platform::network::Connection;
    Connection conn;
    // Opens, and waits for the welcome line (the session arrives before it).
    auto welcomed = [&](const Endpoint& e) {
        conn.open(e);
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline && conn.state() != Connection::State::Failed) {
            conn.pump();
            if (conn.takeLine(line)) return true;
            conn.waitReadable(10);
        }
        return false;
    };
    ASSERT_TRUE(welcomed(endpoint(service.port(), file("good.pem")))) << conn.error();
    EXPECT_FALSE(conn.resumed());
    ASSERT_TRUE(welcomed(endpoint(service.port(), file("good.pem")))) << conn.error();
    EXPECT_TRUE(conn.resumed());
    ASSERT_TRUE(welcomed(endpoint(service.port(), file("good.pem")))) << conn.error();
    EXPECT_TRUE(conn.resumed());  // the session the resumed connection brought

    EXPECT_FALSE(welcomed(endpoint(service.port(), file("other.pem"))));
    EXPECT_NE(conn.error().find("was refused"), std::string::npos) << conn.error();
}
