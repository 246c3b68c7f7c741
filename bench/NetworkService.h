#pragma once
// The network benchmark's service: the built xalvor-network program in a child process, with
// its own data folder, listening on a free loopback port, logging to a file beside its data.
// What the benchmark reads of it comes from outside: its port from the first line it prints,
// its memory and CPU time from /proc, its stored reports from network.db after it stopped.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

/// A temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// A self-signed ECDSA P-256 certificate for 127.0.0.1, made by the openssl tool as the
/// README shows: DIR/cert.pem and DIR/key.pem.
inline bool makeCertificate(const TempFolder& dir) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + dir.file("key.pem") +
        " -out " + dir.file("cert.pem") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// The xalvor-network program beside this one.
inline std::string programBesideThis() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? "xalvor-network" : (self.parent_path() / "xalvor-network").string();
}

/// CPU time of a process (user and system), from /proc.
inline std::chrono::duration<double> cpuTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return std::chrono::duration<double>(static_cast<double>(utime + stime) /
                                         static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

/// A field of /proc/PID/status in kB (VmRSS:, VmHWM:).
inline long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    }
    return 0;
}

/// The service program, started with `args` after its listen address and data folder.
class ServiceProcess {
public:
    ~ServiceProcess() { stop(); }

    /// Starts PROGRAM --listen 127.0.0.1:0 --data DATA ARGS..., its stderr (the log) into
    /// `logFile`; false with `error` set when it does not say where it listens within 10 s.
    bool start(const std::string& program, const std::string& data, const std::vector<std::string>& args,
               const std::string& logFile, std::string& error) {
        std::vector<std::string> argv{program, "--listen", "127.0.0.1:0", "--data", data};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return fail("cannot make a pipe", error);
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Ends with the benchmark, however the benchmark ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(out[1], STDOUT_FILENO);
            if (log >= 0) ::dup2(log, STDERR_FILENO);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (log >= 0) ::close(log);
        if (pid_ < 0) {
            ::close(out[0]);
            return fail("cannot start " + program, error);
        }
        // "xalvor-network: listening on 127.0.0.1:PORT"
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            char c[256];
            const ssize_t n = ::read(out[0], c, sizeof c);
            if (n > 0) line.append(c, static_cast<std::size_t>(n));
            else if (n == 0) break;
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(out[0]);
        const auto colon = line.rfind(':');
        port_ = colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1));
        if (port_ == 0) {
            stop();
            return fail(program + " did not start (see its log below)", error);
        }
        return true;
    }

    /// Stops the service as its host would (SIGTERM), killing it if it takes more than 10 s;
    /// true when it stopped by itself with status 0.
    bool stop() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::uint16_t port() const { return port_; }
    std::chrono::duration<double> cpu() const { return pid_ > 0 ? cpuTime(pid_) : std::chrono::duration<double>{}; }
    double rssMb() const { return static_cast<double>(statusKb(pid_, "VmRSS:")) / 1024; }
    double peakMb() const { return static_cast<double>(statusKb(pid_, "VmHWM:")) / 1024; }

private:
    static bool fail(const std::string& why, std::string& error) {
        error = why;
        return false;
    }

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace bench
