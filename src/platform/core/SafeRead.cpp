#include "platform/core/SafeRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void say(std::string* problem, std::string what) {
    if (problem) *problem = std::move(what);
}

// Closes the descriptor however the read ends.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, std::string* problem) {
    ReadRules rules;
    rules.maxBytes = maxBytes;
    return readFile(path, rules, problem);
}

int openFile(const std::string& path, const ReadRules& rules, std::string* problem) {
    say(problem, "");
    if (path.empty()) return -1;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.followLinks ? 0 : O_NOFOLLOW);
    Fd f{::open(path.c_str(), flags)};
    if (f.fd < 0) {
        if (errno == ELOOP && !rules.followLinks)
            say(problem, "is a symbolic link");
        else if (errno != ENOENT)
            say(problem, std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        say(problem, std::strerror(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        say(problem, "is not a regular file");
        return -1;
    }
    if (rules.ownerOnly && (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
        say(problem, "is not a private file of this user (mode 0600)");
        return -1;
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > rules.maxBytes) {
        say(problem, "is larger than " + std::to_string(rules.maxBytes) + " bytes");
        return -1;
    }
    // Reads of a regular file never wait; the flag goes so that the reader sees plain reads.
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    return std::exchange(f.fd, -1);
}

std::optional<std::string> readFile(const std::string& path, const ReadRules& rules, std::string* problem) {
    const std::size_t maxBytes = rules.maxBytes;
    Fd f{openFile(path, rules, problem)};
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        say(problem, std::strerror(errno));
        return std::nullopt;
    }
    std::string content;
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    // The file may grow or shrink while it is read: read to its end, but never past the cap.
    for (;;) {
        if (have == content.size()) {
            if (content.size() > maxBytes) {
                say(problem, "is larger than " + std::to_string(maxBytes) + " bytes");
                return std::nullopt;
            }
            content.resize(std::min(maxBytes + 1, std::max<std::size_t>(content.size() * 2, 4096)));
        }
        ssize_t n = ::read(f.fd, content.data() + have, content.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            say(problem, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    content.resize(have);
    return content;
}

}  // namespace platform
