#pragma once
// Child processes for the tests that run the real programs: the network service and headless
// games, each driven through its standard input and read from its standard output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace proctest {

/// A program run with its standard input and output on pipes and its standard error in a
/// file (so a chatty child never blocks on it). Ended by its pid when it goes out of scope,
/// and killed with the test process if that one dies first.
class Child {
public:
    /// Starts `argv` with `env` (KEY=VALUE, or KEY alone to leave it out) added to this
    /// process's environment; its
    /// standard error goes to `errFile`. `running()` is false when it could not start.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          std::string errFile)
        : errFile_(std::move(errFile)) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        for (const auto& kv : env) {
            const bool unset = kv.find('=') == std::string::npos;
            const std::string key = unset ? kv + '=' : kv.substr(0, kv.find('=') + 1);
            std::erase_if(vars, [&](const std::string& v) { return v.rfind(key, 0) == 0; });
            if (!unset) vars.push_back(kv);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);

        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls here. The child dies with the test process.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (err >= 0) ::dup2(err, 2);
            ::execvpe(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        if (err >= 0) ::close(err);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Child() {
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);  // by its own pid: only the child this object started
            if (!reaped(std::chrono::seconds(2))) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (out_ >= 0) ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    /// Whether the program started and has not been reaped.
    bool running() const { return pid_ > 0; }
    /// Its process id (-1 when it did not start or has been reaped).
    pid_t pid() const { return pid_; }

    /// Writes `text` and a newline to its standard input.
    void send(const std::string& text) {
        if (in_ < 0) return;
        const std::string line = text + '\n';
        for (std::size_t at = 0; at < line.size();) {
            const ssize_t n = ::write(in_, line.data() + at, line.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    /// Closes its standard input (a headless game then ends its script).
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }

    /// The next line of its standard output, or nothing at its end or after `seconds`.
    std::optional<std::string> line(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (out_ < 0 || left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                ::close(out_);
                out_ = -1;
                continue;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    /// What it wrote on standard error so far.
    std::string errors() const {
        std::ifstream f(errFile_);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    /// Waits up to `seconds` for it to end; its exit status, or -1 (still running or killed).
    int exitStatus(double seconds) {
        if (!reaped(std::chrono::duration<double>(seconds))) return -1;
        return status_;
    }

    /// Waits up to `seconds` for it to end; the signal that ended it, or 0 (still running, or
    /// it exited).
    int signalled(double seconds) {
        if (!reaped(std::chrono::duration<double>(seconds))) return 0;
        return signal_;
    }

private:
    bool reaped(std::chrono::duration<double> within) {
        if (pid_ <= 0) return true;
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                signal_ = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int status_ = -1;
    int signal_ = 0;
    std::string buffer_;
    std::string errFile_;
};

/// Runs a shell command line; true when it exits with 0.
inline bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace proctest
