// Runs the built `xalvor-cli scan` and checks its output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `args` is passed through the shell; the cases below quote what needs it.
Result RunScan(const std::string& args) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  const auto out = dir / ("xalvor-scan-" + tag + ".out");
  const auto err = dir / ("xalvor-scan-" + tag + ".err");
  const std::string cmd = std::string("'") + XALVOR_CLI_PATH + "' scan " + args + " >'" +
                          out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

TEST(ScanProbe, PrintsTheRecordByDirection) {
  struct Case {
    const char* args;
    const char* out;
  };
  const Case cases[] = {
      {"--board '12//1111////' --colour 1",
       "vertical 0 2 4\nhorizontal 0 0 0\nrising 0 0 0\nfalling 0 0 0\n"},
      {"--board '12//1111////' --colour 2",
       "vertical 0 0 0\nhorizontal 0 0 0\nrising 0 0 0\nfalling 0 0 0\n"},
      {"--colour 2 --board '2221/221/21/1///'",
       "vertical 0 0 0\nhorizontal 0 0 0\nrising 0 0 0\nfalling 0 0 0\n"},
      {"--board '2221/221/21/1///' --colour 1",
       "vertical 0 0 0\nhorizontal 0 0 0\nrising 0 0 0\nfalling -2 0 4\n"},
      {"--board '1/21/221/2221///' --colour 1",
       "vertical 0 0 0\nhorizontal 0 0 0\nrising 0 0 4\nfalling 0 0 0\n"},
      {"--board '2/21/21/21/21/21/' --colour 1",
       "vertical 0 0 0\nhorizontal 1 1 5\nrising 0 0 0\nfalling 0 0 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunScan(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ScanProbe, RejectsBadInputWithOneLineAndStatusTwo) {
  struct Case {
    const char* args;
    const char* mentions;
  };
  const Case cases[] = {
      {"--board '1/2/1/2/1/2/1/2' --colour 1", "fields"},
      {"--board '1111111//////' --colour 1", "column 1"},
      {"--board '//3////' --colour 1", "column 3"},
      {"--board '//////' --colour 3", "colour"},
      {"--board '//////' --colour 12", "colour"},
      {"--board '//////' --colour ''", "colour"},
      {"--board '//////'", "--colour"},
      {"--colour 1", "--board"},
      {"--board '//////' --colour", "--colour"},
      {"--board '//////' --colour 1 --verbose", "--verbose"},
      {"", "--board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunScan(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

}  // namespace
