// Runs the built `xalvor-cli cpu` and checks its output and exit status.
#include <gtest/gtest.h>

#include <string>

#include "support/RunCli.h"

namespace {

using testsupport::CliRun;

// Runs the built CLI's cpu subcommand with the given argument string and returns its exit status,
// stdout and stderr.
CliRun Cpu(const std::string& args) { return testsupport::RunCli("cpu", args); }

// Output is exactly two lines: the column played, then the seven forbidden flags as 0 or 1.
// Options may come in any order, and --random accepts a comma-separated list such as 9,4.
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
  // Success also requires an empty stderr, and the failure message prints stderr for diagnosis.
  for (const auto& c : kCas) {
    const CliRun s = Cpu(c.args);
    EXPECT_EQ(s.status, 0) << c.args << "\n" << s.err;
    EXPECT_EQ(s.out, c.out) << c.args;
    EXPECT_EQ(s.err, "");
  }
}

// Without --random the column depends on the randomness used, so only the exit status and the
// "column " prefix are checked; rfind with position 0 matches only at the start of the output.
TEST(CpuProbe, WithoutRandomNumbersPlaysSomeColumn) {
  const CliRun s = Cpu("--board '//////' --player-colour 1 --strength 1");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out.rfind("column ", 0), 0u) << s.out;
}

// Each case must exit with status 2: a missing option; a colour other than 1 or 2; a strength
// outside 1 to 4; a --random that is absent, empty, has an empty item, is negative, exceeds 32
// bits or has trailing characters; an unknown option; a token digit other than 1 or 2; a board
// with one separator fewer than the empty board; or a full board.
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
    const CliRun s = Cpu(args);
    EXPECT_EQ(s.status, 2) << args;
    EXPECT_EQ(s.out, "") << args;
    ASSERT_FALSE(s.err.empty()) << args;
    // The error is exactly one line: the first newline found is also the final character.
    EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << args << ": " << s.err;
  }
}

}  // namespace
