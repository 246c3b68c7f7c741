#pragma once
// A temporary folder for each test of tests/install, and shell command lines run beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace installtest {

namespace fs = std::filesystem;

/// The whole of a file, or "" when it cannot be read.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A test with its own temporary folder `root_`, removed at its end, and a shell to run in it.
class ShellTest : public ::testing::Test {
protected:
    /// A command's exit status (-1 when it did not exit) and what it wrote.
    struct Outcome {
        int status = -1;
        std::string out, err;
    };

    void SetUp() override {
        root_ = fs::temp_directory_path() / ("xalvor-install-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    /// Runs a shell command line (the caller quotes) and collects what it wrote.
    Outcome run(const std::string& command) {
        const std::string line =
            command + " >'" + (root_ / "out").string() + "' 2>'" + (root_ / "err").string() + "'";
        const int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(root_ / "out"), slurp(root_ / "err")};
    }
    /// `p` in single quotes, for a command line.
    static std::string q(const fs::path& p) { return '\'' + p.string() + '\''; }

    fs::path root_;
};

}  // namespace installtest
