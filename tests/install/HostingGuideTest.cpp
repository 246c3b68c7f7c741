// docs/hosting.md as an operator follows it: the hardening rating it quotes for the unit, the
// start line it quotes, and its backup command run against a running service's data folder.
#include "install/ShellFixture.h"
#include "network/Processes.h"

#include <sys/stat.h>

#include <ios>
#include <regex>
#include <vector>

namespace {

using installtest::slurp;
namespace fs = std::filesystem;

// The first capture of `pattern` in the guide, or "" (the test then says what is missing).
std::string fromGuide(const std::string& pattern) {
    // The guide is read from the source tree on each call, so every test checks the guide as it
    // stands when the tests run.
    const std::string guide = slurp(fs::path(XALVOR_SOURCE_DIR) / "docs/hosting.md");
    std::smatch m;
    // A failed search yields "", which each caller asserts against so that the missing passage is
    // named.
    return std::regex_search(guide, m, std::regex(pattern)) ? m[1].str() : std::string();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacing "a" with "aa" in "a" gives "aa"
    // once and does not loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class HostingGuide : public installtest::ShellTest {
protected:
    // `command -v` exits 0 only when the shell finds the program, so tests can skip instead of
    // failing where it is absent.
    bool have(const std::string& program) { return run("command -v " + program).status == 0; }
};

TEST_F(HostingGuide, QuotesTheUnitsHardeningRating) {
    // The rating below is of a unit file that systemd has not loaded, so it needs the --offline
    // option listed in the analyzer's help.
    if (!have("systemd-analyze") || run("systemd-analyze security --help").out.find("--offline") == std::string::npos)
        GTEST_SKIP() << "no systemd-analyze with --offline";
    const std::string quoted = fromGuide(R"(`systemd-analyze security xalvor-network` rates it ([0-9.]+), "OK")");
    ASSERT_FALSE(quoted.empty()) << "the guide quotes no rating";
    const fs::path unit = root_ / "xalvor-network.service";
    std::ofstream(unit) << replaceAll(slurp(fs::path(XALVOR_SOURCE_DIR) / "dist/xalvor-network.service.in"),
                                      "@XALVOR_NETWORK_PROGRAM@", "/usr/local/bin/xalvor-network");
    const Outcome said = run("systemd-analyze security --offline=true --no-pager " + q(unit));
    EXPECT_EQ(said.status, 0) << said.err;
    std::smatch rating;
    // The guide's figure and the analyzer's are compared as text, so "2.1" and "2.10" would
    // differ.
    ASSERT_TRUE(std::regex_search(said.out, rating, std::regex(R"(Overall exposure level for \S+: ([0-9.]+) OK)")))
        << said.out << said.err;
    EXPECT_EQ(rating[1].str(), quoted);
}

// The service started with TLS says so in the guide's words, and the guide's backup of its
// running database is a sound copy that only its owner can read, whatever the caller's umask.
TEST_F(HostingGuide, ItsStartLineAndItsBackupOfARunningService) {
#ifndef XALVOR_NETWORK_PROGRAM
    GTEST_SKIP() << "built without the service";
#else
    if (!have("sqlite3") || !have("openssl")) GTEST_SKIP() << "the sqlite3 and openssl programs are needed";
    const fs::path cert = root_ / "cert.pem", key = root_ / "key.pem";
    const Outcome made = run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + q(key) +
                             " -out " + q(cert));
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path data = root_ / "data";
    // Listening on port 0 lets the system pick a free port, which the service reports on its first
    // output line.
    proctest::Child service({XALVOR_NETWORK_PROGRAM, "--listen", "127.0.0.1:0", "--data", data.string(),
                             "--tls-cert", cert.string(), "--tls-key", key.string()},
                            {"JOURNAL_STREAM"}, (root_ / "service.err").string());
    const auto listening = service.line(10);
    ASSERT_TRUE(listening) << service.errors();
    // The address after that line's last space takes the place of the guide's [::]:47123 below.
    const std::string address = listening->substr(listening->rfind(' ') + 1);
    // Waits up to about 5 seconds (100 × 50 ms) for "started" to reach the error output before
    // comparing.
    for (int i = 0; i < 100 && service.errors().find("started") == std::string::npos; ++i) ::usleep(50'000);

    const std::string startLine = fromGuide(R"(journal shows `(xalvor-network: started, listening on [^`]+)`)");
    ASSERT_NE(startLine.find("[::]:47123"), std::string::npos) << "the guide quotes no start line";
    EXPECT_NE(service.errors().find("Z " + replaceAll(startLine, "[::]:47123", address) + "\n"), std::string::npos)
        << service.errors();

    const std::string backup = fromGuide(R"(\n(\(umask 077; sqlite3 /var/lib/xalvor-network/network\.db [^\n]+)\n)");
    ASSERT_FALSE(backup.empty()) << "the guide has no backup command";
    const fs::path backups = root_ / "backups";
    fs::create_directories(backups);
    // Only the guide's data and backup folders are swapped for this test's folders, so the rest of
    // the command runs exactly as quoted.
    const std::string command = replaceAll(replaceAll(backup, "/var/lib/xalvor-network", data.string()),
                                           "/var/backups", backups.string());
    // Setting 022 first and printing the umask afterwards shows that the command's 077 stays
    // inside its own parentheses.
    const Outcome backedUp = run("umask 022; " + command + " && umask");
    ASSERT_EQ(backedUp.status, 0) << command << '\n' << backedUp.err;
    EXPECT_EQ(backedUp.out, "0022\n");  // the umask stays the caller's
    const std::vector<fs::directory_entry> files(fs::directory_iterator(backups), {});
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(files[0].path().c_str(), &st), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits; 0600 is owner read and write
    // only.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
    // The copy must pass sqlite's integrity check and still hold the players table, although it
    // was taken while the service ran.
    EXPECT_EQ(run("sqlite3 " + q(files[0].path()) + " 'PRAGMA integrity_check'").out, "ok\n");
    EXPECT_NE(run("sqlite3 " + q(files[0].path()) + " .tables").out.find("players"), std::string::npos);
#endif
}

}  // namespace
