/*
 * Lifts the process's soft open-descriptor limit toward its hard limit, and returns a warning line
 * only when the result still cannot hold one descriptor per connection plus the spares.
 */
#include "server/FileLimit.h"

#include <sys/resource.h>

#include <algorithm>

namespace server {

std::optional<std::string> raiseFileLimit(std::size_t maxConnections) {
    // For example, 1000 connections want 1064 descriptors.
    const rlim_t wanted = maxConnections + kSpareDescriptors;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return std::nullopt;
    // An unlimited hard limit is not a number the kernel takes as a soft one.
    const rlim_t target = files.rlim_max == RLIM_INFINITY ? std::max(files.rlim_cur, wanted) : files.rlim_max;
    if (files.rlim_cur < target) {
        rlimit raised = files;
        raised.rlim_cur = target;
        // On failure, the old soft limit stays and is the one checked below.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur >= wanted) return std::nullopt;
    return "warning: the open-file limit is " + std::to_string(files.rlim_cur) + ", below the " +
           std::to_string(wanted) + " that --max-connections " + std::to_string(maxConnections) +
           " needs; past it, new connections wait (raise the hard limit: ulimit -Hn, LimitNOFILE=)";
}

}  // namespace server
