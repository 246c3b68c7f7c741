// Runs the built `xalvor-cli cpu` and checks its output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Sortie {
  int statut;
  std::string out;
  std::string err;
};

std::string Lit(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `args` goes through the shell; boards are quoted by the cases.
Sortie Cpu(const std::string& args) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(::getpid());
  const auto out = dir / ("xalvor-cpu-" + tag + ".out");
  const auto err = dir / ("xalvor-cpu-" + tag + ".err");
  const std::string cmd = std::string("'") + XALVOR_CLI_PATH + "' cpu " + args + " >'" +
                          out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  Sortie s{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Lit(out), Lit(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return s;
}

TEST(CpuProbe, PrintsTheColumnAndTheFlagsAfterTheMove) {
  const struct {
    const char* args;
    const char* out;
  } kCas[] = {
      {"--board '12121/112//2/212/1/21' --player-colour 1 --strength 3 --random 5",
       "column 1\nforbidden 0 0 1 0 0 0 0\n"},
      {"--board '/11/21/21///' --player-colour 1 --strength 2 --random 6",
       "column 7\nforbidden 1 0 0 0 1 0 0\n"},
      {"--board '//////' --player-colour 2 --strength 1 --random 9,4",
       "column 3\nforbidden 0 0 0 0 0 0 0\n"},
      {"--strength 4 --random 7 --player-colour 2 --board '121212//////'",
       "column 2\nforbidden 0 0 0 0 0 0 0\n"},
  };
  for (const auto& c : kCas) {
    const Sortie s = Cpu(c.args);
    EXPECT_EQ(s.statut, 0) << c.args << "\n" << s.err;
    EXPECT_EQ(s.out, c.out) << c.args;
    EXPECT_EQ(s.err, "");
  }
}

TEST(CpuProbe, WithoutRandomNumbersPlaysSomeColumn) {
  const Sortie s = Cpu("--board '//////' --player-colour 1 --strength 1");
  EXPECT_EQ(s.statut, 0);
  EXPECT_EQ(s.out.rfind("column ", 0), 0u) << s.out;
}

TEST(CpuProbe, BadArgumentsAndFullBoardsExitWithStatus2) {
  const char* kCas[] = {
      "",
      "--player-colour 1 --strength 1",
      "--board '//////' --strength 1",
      "--board '//////' --player-colour 1",
      "--board '//////' --player-colour 3 --strength 1",
      "--board '//////' --player-colour 1 --strength 0",
      "--board '//////' --player-colour 1 --strength 5",
      "--board '//////' --player-colour 1 --strength 12",
      "--board '//////' --player-colour 1 --strength 1 --random",
      "--board '//////' --player-colour 1 --strength 1 --random ''",
      "--board '//////' --player-colour 1 --strength 1 --random 1,,2",
      "--board '//////' --player-colour 1 --strength 1 --random -1",
      "--board '//////' --player-colour 1 --strength 1 --random 4294967296",
      "--board '//////' --player-colour 1 --strength 1 --random 7x",
      "--board '//////' --player-colour 1 --strength 1 --seed 4",
      "--board '123//////' --player-colour 1 --strength 1",
      "--board '/////' --player-colour 1 --strength 1",
      "--board '121212/121212/212121/121212/121212/212121/121212' --player-colour 1 --strength 1",
  };
  for (const char* args : kCas) {
    const Sortie s = Cpu(args);
    EXPECT_EQ(s.statut, 2) << args;
    EXPECT_EQ(s.out, "") << args;
    ASSERT_FALSE(s.err.empty()) << args;
    EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << args << ": " << s.err;
  }
}

}  // namespace
