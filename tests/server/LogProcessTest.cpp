// The program's own log on its standard error: what was only counted is written at the stop,
// then that it stopped; every line carries the time, unless the journal takes the log and
// stamps it itself.

#include <sys/stat.h>

#include <regex>

#include "Program.h"

using namespace servertest;

namespace {

// A service on a fresh data folder: five sign-ins from one /24 and twenty bad aliases from
// another, then SIGTERM; the lines the program wrote on its standard error.
std::vector<std::string> signInsThenStop(const std::string& data, const std::string& errors,
                                         const std::vector<std::string>& env) {
    Program service({"--listen", "127.0.0.1:0", "--data", data}, 0, errors, 0, env);
    const std::uint16_t port = service.port();
    EXPECT_NE(port, 0);
    for (int i = 1; i <= 5; ++i) {
        RawClient c;
        const std::string from = "127.0.6." + std::to_string(i);
        EXPECT_TRUE(c.connect(port, from.c_str()));
        EXPECT_TRUE(c.signIn("Class" + std::to_string(i)).value("ok", false));
    }
    for (int i = 0; i < 20; ++i) {
        RawClient c;
        const std::string from = "127.0.7." + std::to_string(1 + i);
        EXPECT_TRUE(c.connect(port, from.c_str()));
        EXPECT_EQ(c.ask(c.login(*net::generateKeyPair(), "a\tb")).value("reason", ""), "bad-alias");
    }
    service.signal(SIGTERM);
    EXPECT_EQ(service.exitCode(), 0);
    return lines(errors);
}

std::size_t count(const std::vector<std::string>& said, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(said.begin(), said.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace

TEST_F(ServiceTest, CountsDueAtTheStopAreWrittenThenThatItStopped) {
    const auto said = signInsThenStop(dir_.file("data"), dir_.file("service.err"), {});
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(count(said, "sign-in "), 1u);
    EXPECT_EQ(count(said, "127.0.6.0/24: 4 more like \"sign-in\""), 1u);
    EXPECT_EQ(count(said, "refused (bad-alias)"), 2u);
    EXPECT_EQ(count(said, "127.0.7.0/24: 19 more like \"refused (bad-alias)\""), 1u);
    EXPECT_EQ(count(said, "xalvor-network: started"), 1u);
    EXPECT_NE(said.back().find("xalvor-network: stopped"), std::string::npos) << said.back();
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ xalvor-network: .+)");
    for (const auto& line : said) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
}

TEST_F(ServiceTest, ALogThatGoesToTheJournalIsNotStamped) {
    const std::string errors = dir_.file("journal.err");
    std::ofstream(errors).close();
    struct stat file {};
    ASSERT_EQ(::stat(errors.c_str(), &file), 0);
    const std::string stream = std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
    const auto said = signInsThenStop(dir_.file("journal"), errors, {"JOURNAL_STREAM=" + stream});
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(count(said, "19 more like"), 1u);
    for (const auto& line : said) EXPECT_EQ(line.rfind("xalvor-network: ", 0), 0u) << line;
    // Another stream (the journal's, with the log sent elsewhere) is no reason to leave the time out.
    const auto elsewhere = signInsThenStop(dir_.file("other"), dir_.file("other.err"), {"JOURNAL_STREAM=" + stream});
    ASSERT_FALSE(elsewhere.empty());
    EXPECT_EQ(elsewhere.front().rfind("xalvor-network: ", 0), std::string::npos) << elsewhere.front();
}
