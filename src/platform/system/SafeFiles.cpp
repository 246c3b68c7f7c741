#include "platform/system/SafeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

std::optional<std::string> readFile(const std::string& path, const ReadRules& rules, std::string* problem) {
    say(problem, "");
    if (path.empty()) return std::nullopt;
    const std::size_t maxBytes = rules.maxBytes;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.followLinks ? 0 : O_NOFOLLOW);
    Fd f{::open(path.c_str(), flags)};
    if (f.fd < 0) {
        if (errno == ELOOP && !rules.followLinks)
            say(problem, "is a symbolic link");
        else if (errno != ENOENT)
            say(problem, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        say(problem, std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        say(problem, "is not a regular file");
        return std::nullopt;
    }
    if (rules.ownerOnly && (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
        say(problem, "is not a private file of this user (mode 0600)");
        return std::nullopt;
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        say(problem, "is larger than " + std::to_string(maxBytes) + " bytes");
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

bool missingOrRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

nlohmann::json parseJsonBounded(std::string_view text, int maxDepth) {
    if (!jsonDepthWithin(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the range of the byte after the lead
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        if (end - p <= more) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

std::string dumpJsonSafe(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
