#pragma once
// The xalvor-network program run as a process by a test, and reading what it wrote.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServiceFixture.h"

namespace servertest {

// The lines of a text file.
inline std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The "Max open files" soft and hard limits of a process, as /proc shows them.
inline std::string openFileLimits(pid_t pid) {
    for (const auto& line : lines("/proc/" + std::to_string(pid) + "/limits")) {
        if (line.rfind("Max open files", 0) != 0) continue;
        std::istringstream fields(line.substr(std::strlen("Max open files")));
        std::string soft, hard;
        fields >> soft >> hard;
        return soft + " " + hard;
    }
    return "";
}

// A running xalvor-network with its standard output read through a pipe, its standard error
// written to the file `errors` (when named), its descriptor limit set to `maxFiles` (soft
// `softFiles` when given), and `env` ("NAME=VALUE") added to its environment.
class Program {
public:
    Program(const std::vector<std::string>& args, rlim_t maxFiles = 0, const std::string& errors = "",
            rlim_t softFiles = 0, const std::vector<std::string>& env = {}) {
        // Made before the fork: the child of a threaded process only calls what is safe there.
        std::vector<char*> argv{const_cast<char*>(XALVOR_NETWORK_BIN)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        // Stop signals sent before the program takes them wait for it: the child starts with
        // them blocked, and the program takes them as soon as it runs.
        sigset_t stop, old;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &stop, &old);
        pid_ = ::fork();
        if (pid_ != 0) ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const int err = errors.empty() ? ::open("/dev/null", O_WRONLY)
                                           : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            if (maxFiles) {
                const rlimit limit{softFiles ? softFiles : maxFiles, maxFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    /// The port of the "listening on HOST:PORT" line; 0 when none comes.
    std::uint16_t port(Ms timeout = 5s) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + timeout;
        char c;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::read(out_, &c, 1) != 1) return 0;
            if (c == '\n') break;
            line.push_back(c);
        }
        const auto at = line.rfind(':');
        if (line.find("listening on ") == std::string::npos || at == std::string::npos) return 0;
        return static_cast<std::uint16_t>(std::stoi(line.substr(at + 1)));
    }

    /// The exit status once it has ended within `timeout`; -1 when it has not.
    int exitCode(Ms timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    /// CPU time used so far, in clock ticks.
    long cpuTicks() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string content((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(content.substr(content.rfind(')') + 2));
        std::string skip;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 13; ++i) fields >> skip;
        fields >> utime >> stime;
        return utime + stime;
    }

    void signal(int sig) const { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    /// What it wrote on its standard output (read once it has ended).
    std::string output() {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace servertest
