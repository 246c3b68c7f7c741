#include "platform/system/RemoveOnSignal.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// Folders within folders removed at most; the game's data folder holds files only.
constexpr int kDeepest = 8;

char folderToRemove[4096];
volatile std::sig_atomic_t armed = 0;
bool installed[kSignals.size()] = {};
struct sigaction previous[kSignals.size()];

// The kernel's directory entry, as getdents64 gives it.
struct DirEntry {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

bool dotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

// Removes `name` in `parent` with calls that are safe in a signal handler.
void removeTree(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR || depth > kDeepest) return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[4096];
    // Removing entries while reading may skip some: read again from the start until none is left.
    for (int pass = 0; pass < 64; ++pass) {
        bool removedAny = false;
        ::lseek(fd, 0, SEEK_SET);
        for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const DirEntry*>(buffer + at);
                at += e->reclen;
                if (dotOrDotDot(e->name)) continue;
                removeTree(fd, e->name, depth + 1);
                removedAny = true;
            }
        }
        if (!removedAny) break;
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

std::size_t indexOf(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal) return i;
    return 0;
}

bool endsTheProcess(const struct sigaction& a) { return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_DFL; }

// A handler installed before ends the run its own way (and the folder with it); otherwise the
// folder goes now, and the signal ends the process as it would have.
void onSignal(int signal, siginfo_t* info, void* context) {
    const struct sigaction& before = previous[indexOf(signal)];
    if (!endsTheProcess(before)) {
        if ((before.sa_flags & SA_SIGINFO) != 0) {
            before.sa_sigaction(signal, info, context);
        } else {
            before.sa_handler(signal);
        }
        return;
    }
    if (armed) {
        armed = 0;
        removeTree(AT_FDCWD, folderToRemove, 0);
    }
    ::sigaction(signal, &before, nullptr);
    ::raise(signal);
}

}  // namespace

bool removeOnSignal(const std::string& folder) {
    if (folder.empty() || folder.size() >= sizeof folderToRemove) return false;
    forgetRemoveOnSignal();
    std::memcpy(folderToRemove, folder.c_str(), folder.size() + 1);
    struct sigaction action{};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);  // one removal at a time
    armed = 1;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
        // A signal the run was started to ignore (nohup, a background job) stays ignored.
        if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN) continue;
        installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    return true;
}

void forgetRemoveOnSignal() {
    armed = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
        installed[i] = false;
    }
}

}  // namespace platform
