// The xalvor-network program run as a process: killed during a stream of reports and during
// an upgrade, out of descriptors, stopped by signals and by its idle time-out; and TLS with a
// certificate the test makes.

#include <algorithm>

#include "Db.h"
#include "Program.h"
#include "TestPng.h"
#include "net/Protocol.h"

using namespace servertest;

TEST_F(ServiceTest, EveryAcknowledgedReportSurvivesKillNine) {
    const std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data", dir_.path, "--rate", "100000"};
    const auto key = net::generateKeyPair();
    std::int64_t acknowledged = 0;
    {
        Program service(args);
        RawClient c;
        ASSERT_TRUE(c.connect(service.port()));
        ASSERT_TRUE(c.signIn("Ana", key).value("ok", false));
        // Reports in flight, a few at a time; the service dies under them.
        std::int64_t sent = 0;
        const auto end = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < end) {
            while (sent < acknowledged + 6) {
                c.send({{"op", "report"}, {"board", "grp.classement"}, {"value", ++sent}, {"rid", sent}});
            }
            auto reply = c.event("reply", 3s);
            ASSERT_TRUE(reply && reply->value("ok", false)) << (reply ? reply->dump() : "no reply");
            acknowledged = std::max<std::int64_t>(acknowledged, (*reply)["rid"]);
        }
        service.signal(SIGKILL);
        EXPECT_EQ(service.exitCode(), 128 + SIGKILL);
    }
    ASSERT_GT(acknowledged, 10);
    Program again(args);
    RawClient c;
    ASSERT_TRUE(c.connect(again.port()));
    ASSERT_TRUE(c.signIn("Ana", key).value("ok", false));
    const json read = c.ask({{"op", "scores"}, {"board", "grp.classement"}});
    EXPECT_GE(read["local"].value("value", 0), acknowledged);
}

// The hosting guide's backup: the sqlite3 program's online backup of a running service holds
// every acknowledged report (a plain copy of network.db would miss what is still in its log).
TEST_F(ServiceTest, AnOnlineBackupOfARunningServiceHoldsWhatItAcknowledged) {
    Program service({"--listen", "127.0.0.1:0", "--data", dir_.path});
    RawClient c;
    ASSERT_TRUE(c.connect(service.port()));
    ASSERT_TRUE(c.signIn("Ana").value("ok", false));
    for (int value = 1; value <= 5; ++value) {
        ASSERT_TRUE(c.ask({{"op", "report"}, {"board", "grp.classement"}, {"value", value}}).value("ok", false));
    }
    const std::string db = dir_.file("network.db"), backup = dir_.file("backup.db");
    ASSERT_EQ(std::system(("sqlite3 '" + db + "' \".backup '" + backup + "'\"").c_str()), 0);
    EXPECT_EQ(count(backup, "SELECT value FROM scores"), 5);
    // The service goes on serving and writing.
    EXPECT_TRUE(c.ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 6}}).value("ok", false));
}

TEST_F(ServiceTest, AnUpgradeListensAtOnceServesAndResumesAfterKillNine) {
    const std::string db = dir_.file("network.db");
    ASSERT_TRUE(writeFirstLayout(db));
    constexpr int kOld = 24;
    // Small files that are slow to encode again: the upgrade takes a while. Alias keys in the
    // rows as older rules made them, none what the current rules make; the last player's is
    // what they made of another alias.
    ASSERT_TRUE(write(db, R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)
        INSERT INTO players SELECT 'p' || i, randomblob(32), 'Old' || i, 'older:' || i, ?1 FROM n)",
                      {makePng(800, 800, false)}));
    ASSERT_TRUE(write(db, "UPDATE players SET norm = 'NEWCOMER' WHERE id = 'p24'"));
    const auto ana = *net::generateKeyPair();
    ASSERT_TRUE(write(db, "INSERT INTO players VALUES ('pana', ?1, 'Ana', 'ana', NULL)", {ana.publicKey}));
    ASSERT_TRUE(write(db, "INSERT INTO scores VALUES ('grp.classement', 'pana', 30)"));
    auto served = [&](std::uint16_t port) {
        RawClient c;
        return c.connect(port) && c.signIn("Ana", ana).value("ok", false) &&
               c.ask({{"op", "scores"}, {"board", "grp.classement"}})["local"].value("value", 0) == 30;
    };
    {
        const std::string errors = dir_.file("upgrade.err");
        Program service({"--listen", "127.0.0.1:0", "--data", dir_.path}, 0, errors);
        const std::uint16_t port = service.port();
        ASSERT_NE(port, 0);
        // It listens with the rows still to do (the pass runs meanwhile, so how far it got is
        // not for the test to say). Whether or not the last row is done, its alias is taken by
        // the current rules and the key it held by the older ones is free.
        const auto said = lines(errors);
        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& line) {
                      return line.find("upgrading the players of an older database while serving") != std::string::npos;
                  }), 1);
        EXPECT_TRUE(served(port));
        RawClient late, newcomer;
        ASSERT_TRUE(late.connect(port) && newcomer.connect(port));
        EXPECT_EQ(late.signIn("OLD24")["reason"], "alias-taken");
        EXPECT_TRUE(newcomer.signIn("Newcomer").value("ok", false));
        EXPECT_TRUE(eventually([&] { return count(db, kOldPhotos) < kOld; }, 20s));
        service.signal(SIGKILL);
        EXPECT_EQ(service.exitCode(), 128 + SIGKILL);
    }
    start();  // takes up the work where it was left
    EXPECT_TRUE(served(port_));
    EXPECT_TRUE(eventually([&] { return count(db, kOldPhotos) == 0; }, 20s));
    EXPECT_EQ(count(db, "SELECT count(*) FROM players WHERE length(upload) = 32"), kOld);
    EXPECT_EQ(count(db, "SELECT count(*) FROM meta WHERE key = 'old-photos'"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM players WHERE norm IS NOT NULL"), 0);
    RawClient late;
    ASSERT_TRUE(late.connect(port_));
    EXPECT_EQ(late.signIn("0ld24")["reason"], "alias-taken");
}

TEST_F(ServiceTest, OutOfDescriptorsPausesAcceptingAndRecovers) {
    Program service({"--listen", "127.0.0.1:0", "--data", dir_.path, "--max-per-address", "1000"}, 48);
    const std::uint16_t port = service.port();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<RawClient>> hogs;
    for (int i = 0; i < 80; ++i) {
        auto c = std::make_unique<RawClient>();
        ASSERT_TRUE(c->connect(port));
        hogs.push_back(std::move(c));
    }
    std::this_thread::sleep_for(100ms);
    const long before = service.cpuTicks();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(service.cpuTicks() - before, 20);  // paused, not spinning on accept()
    hogs.clear();
    RawClient honest;
    ASSERT_TRUE(honest.connect(port));
    EXPECT_TRUE(honest.signIn("Honest").value("ok", false));
}

TEST_F(ServiceTest, ProgramStopsOnSignalsAndAfterItsIdleTime) {
    {
        Program service({"--listen", "127.0.0.1:0", "--data", dir_.path});
        service.signal(SIGTERM);  // before or during its start
        EXPECT_EQ(service.exitCode(), 0);
    }
    {
        Program service({"--listen", "127.0.0.1:0", "--data", dir_.path});
        ASSERT_NE(service.port(), 0);
        service.signal(SIGINT);
        EXPECT_EQ(service.exitCode(), 0);
    }
    Program idle({"--listen", "127.0.0.1:0", "--data", dir_.path, "--idle-exit", "1"});
    ASSERT_NE(idle.port(), 0);
    EXPECT_EQ(idle.exitCode(3s), 0);
    Program open({"--listen", "0.0.0.0:0", "--data", dir_.path});
    EXPECT_EQ(open.exitCode(), 1);  // beyond loopback without TLS
}

TEST_F(ServiceTest, TlsClientSignsInWithTheTestsOwnCertificate) {
    const std::string cert = useTls();
    start();
    RawClient tls;
    ASSERT_TRUE(tls.connectTls(port_, cert));
    EXPECT_TRUE(tls.signIn("Ana").value("ok", false));
    EXPECT_TRUE(tls.ask({{"op", "achievements"}}).value("ok", false));
    auto plain = connect();  // plain text on a TLS port gets no welcome
    EXPECT_FALSE(plain->event("welcome", 300ms));
    plain.reset();
    EXPECT_TRUE(eventually([&] { return logged("closed: the TLS handshake failed") == 1; }));

    server::Options wide = options_;
    wide.host = "0.0.0.0";
    wide.tlsCert.clear();
    wide.tlsKey.clear();
    std::string error;
    EXPECT_FALSE(server::Service(wide).start(error));
    EXPECT_NE(error.find("TLS"), std::string::npos) << error;
}

TEST_F(ServiceTest, ASecondServiceOnOneDataFolderSaysSoAndExits) {
    const std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data", dir_.path};
    Program first(args);
    const std::uint16_t port = first.port();
    ASSERT_NE(port, 0);
    const std::string errors = dir_.file("second.err");
    Program second(args, 0, errors);
    EXPECT_EQ(second.exitCode(), 1);
    const auto said = lines(errors);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("network.lock is held by process " + std::to_string(first.pid())), std::string::npos)
        << said[0];
    // The first still serves; once it has stopped, the folder is free again.
    RawClient c;
    ASSERT_TRUE(c.connect(port));
    EXPECT_TRUE(c.signIn("Ana").value("ok", false));
    first.signal(SIGTERM);
    EXPECT_EQ(first.exitCode(), 0);
    Program third(args);
    EXPECT_NE(third.port(), 0);
}

TEST_F(ServiceTest, ProgramRaisesItsDescriptorLimitAndWarnsOnceWhenItFallsShort) {
    struct Case {
        std::string maxConnections;
        std::size_t warnings;
    };
    for (const Case& c : {Case{"4096", 1}, Case{"32", 0}}) {
        const std::string errors = dir_.file("limit.err");
        Program service({"--listen", "127.0.0.1:0", "--data", dir_.path, "--max-connections", c.maxConnections},
                        256, errors, 40);
        ASSERT_NE(service.port(), 0);
        EXPECT_EQ(openFileLimits(service.pid()), "256 256");  // soft raised to hard
        service.signal(SIGTERM);
        EXPECT_EQ(service.exitCode(), 0);
        std::size_t warned = 0;
        for (const auto& line : lines(errors)) {
            if (line.find("open-file limit") == std::string::npos) continue;
            ++warned;
            EXPECT_NE(line.find("is 256, below the 4160 that --max-connections 4096 needs"), std::string::npos) << line;
        }
        EXPECT_EQ(warned, c.warnings) << c.maxConnections;
    }
}

TEST_F(ServiceTest, ProgramNamesItsVersionAndProtocol) {
    Program version({"--version"});
    EXPECT_EQ(version.exitCode(), 0);
    const std::string out = version.output();
    EXPECT_EQ(out.rfind("xalvor-network ", 0), 0u) << out;
    EXPECT_NE(out.find("(protocol " + std::to_string(net::kProtocol) + ")"), std::string::npos) << out;
    Program help({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_NE(help.output().find("--version"), std::string::npos);
}

// The registration and photo buckets are options an operator sets: per hour, and at once.
TEST_F(ServiceTest, ProgramTakesItsBucketsFromItsOptions) {
    Program service({"--listen", "127.0.0.1:0", "--data", dir_.path, "--address-registrations", "1,2"});
    const std::uint16_t port = service.port();
    ASSERT_NE(port, 0);
    int in = 0;
    json refused;
    for (int i = 0; i < 3; ++i) {
        RawClient c;
        ASSERT_TRUE(c.connect(port));
        const json reply = c.signIn("New " + std::to_string(i));
        in += reply.value("ok", false);
        if (!reply.value("ok", false)) refused = reply;
    }
    EXPECT_EQ(in, 2);
    EXPECT_NE(refused.value("error", "").find("this address"), std::string::npos) << refused;
    const std::pair<const char*, const char*> bad[] = {{"--address-registrations", "0"},
                                                        {"--network-registrations", "1,0"},
                                                        {"--address-photos", "1,x"},
                                                        {"--address-registrations", "1,"},
                                                        {"--registration-reserve", "-1"}};
    for (const auto& [option, value] : bad) {
        Program wrong({option, value});
        EXPECT_EQ(wrong.exitCode(), 2) << option << " " << value;
    }
    Program help({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    const std::string text = help.output();
    for (const char* option :
         {"--address-registrations", "--network-registrations", "--registration-reserve", "--address-photos"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

// Short pings do not shorten the silence the service allows (games ride out an outage of up to
// 40 s whatever the pings): only --silence does, at least twice the ping interval.
TEST_F(ServiceTest, ProgramClosesASilentConnectionAfterItsSilenceWhateverItsPings) {
    {
        Program service({"--listen", "127.0.0.1:0", "--data", dir_.path, "--ping", "0.05"});
        const std::uint16_t port = service.port();
        ASSERT_NE(port, 0);
        RawClient quiet;
        ASSERT_TRUE(quiet.connect(port));
        ASSERT_TRUE(quiet.signIn("Quiet").value("ok", false));
        std::this_thread::sleep_for(1500ms);  // thirty pings unanswered
        EXPECT_TRUE(quiet.ask({{"op", "cancel"}}).value("ok", false));
    }
    Program service({"--listen", "127.0.0.1:0", "--data", dir_.path, "--ping", "0.05", "--silence", "0.5"});
    const std::uint16_t port = service.port();
    ASSERT_NE(port, 0);
    RawClient quiet;
    ASSERT_TRUE(quiet.connect(port));
    ASSERT_TRUE(quiet.signIn("Hush").value("ok", false));  // "Quiet" is another key's now
    json bye;
    EXPECT_TRUE(quiet.closedByPeer(5s, &bye));
    EXPECT_EQ(bye.value("reason", ""), "idle");
    const std::vector<std::vector<std::string>> bad = {
        {"--silence", "0"}, {"--silence", "x"}, {"--silence", "4000"}, {"--ping", "1", "--silence", "1.5"},
        {"--silence", "0.5"}};  // at the default 5 s pings
    for (const auto& args : bad) {
        Program wrong(args);
        EXPECT_EQ(wrong.exitCode(), 2) << args.back();
    }
    Program help({"--help"});
    EXPECT_NE(help.output().find("--silence SECONDS"), std::string::npos);
}
