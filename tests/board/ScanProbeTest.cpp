// Runs the built `xalvor-cli scan` and checks its output and exit status.
#include <gtest/gtest.h>

#include <string>

#include "support/RunCli.h"

namespace {

using testsupport::CliRun;

// Runs the scan subcommand with the given arguments and returns its exit status, standard output
// and standard error.
CliRun RunScan(const std::string& args) { return testsupport::RunCli("scan", args); }

// Each output line names a direction, then gives the 0-based row, 0-based column and length of its
// run, with zeros meaning no run. Column 3's four yellow tokens give "vertical 0 2 4", and red has
// no four there. Options may come in either order.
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
    const CliRun r = RunScan(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// A colour other than 1 or 2, a missing value, an unknown option or no arguments at all ends with
// status 2, no output and one error line.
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
    const CliRun r = RunScan(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    ASSERT_FALSE(r.err.empty());
    // The only newline must be the last character, so the error is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

}  // namespace
