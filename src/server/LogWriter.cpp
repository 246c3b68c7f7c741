/*
 * Builds the writer that sends log lines to stderr. Each line is prefixed with a UTC timestamp
 * unless stderr is connected to the systemd journal, which records its own time.
 */
#include "server/LogWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace server {

std::string utcTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool stderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream) return false;
    unsigned long long device = 0, inode = 0;
    char end = 0;
    // The format accepts exactly "device:inode". Trailing text fills `end`, making the count 3,
    // and is rejected.
    if (std::sscanf(stream, "%llu:%llu%c", &device, &inode, &end) != 2) return false;
    struct stat err {};
    // Compares the device and inode with stderr's own, so a variable inherited while stderr was
    // redirected elsewhere does not count as the journal.
    return ::fstat(STDERR_FILENO, &err) == 0 && err.st_dev == device && err.st_ino == inode;
}

std::function<void(const std::string&)> stderrLog() {
    if (stderrIsJournal()) {
        return [](const std::string& line) { std::cerr << "xalvor-network: " << line << std::endl; };
    }
    return [](const std::string& line) {
        std::cerr << utcTime(std::chrono::system_clock::now()) << " xalvor-network: " << line << std::endl;
    };
}

}  // namespace server
