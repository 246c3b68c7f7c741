#pragma once
// Runs the built xalvor-cli (its path comes from XALVOR_CLI_PATH, set by the test's target)
// and collects its exit status and what it wrote.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

struct CliRun {
  int status;  // exit status, -1 when the probe did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `xalvor-cli command args`; `args` goes through the shell, so the caller quotes what needs it.
inline CliRun RunCli(const std::string& command, const std::string& args) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tag = "xalvor-" + command + "-" + std::to_string(::getpid());
  const auto out = dir / (tag + ".out");
  const auto err = dir / (tag + ".err");
  const std::string cmd = std::string("'") + XALVOR_CLI_PATH + "' " + command + " " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  CliRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

}  // namespace testsupport
