#include "app/network/ServiceLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace app {

namespace {
constexpr const char* kProgram = "xalvor-network";
}

std::string serviceProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto next = self.parent_path() / kProgram;
        if (::access(next.c_str(), X_OK) == 0) return next.string();
    }
    return kProgram;
}

bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error) {
    // Everything the child needs is made before fork: after it, only calls that are safe in
    // a copy of a threaded process.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) {
        error = std::string("/dev/null: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(null);
        return false;
    }
    if (child == 0) {
        // The child starts a session and leaves at once; the grandchild, adopted by init,
        // runs the service.
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close_range(3, ~0U, 0);  // none of the game's files or sockets
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(null);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace app
