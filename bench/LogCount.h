#pragma once
// The log of a service run in-process by a benchmark, as the program would write it
// ("2026-12-15T06:01:02Z xalvor-network: LINE"): its lines and bytes counted, the bars among
// them, and the lines written to a file when one is named (for an intrusion-ban tool's filter).

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "server/LogWriter.h"

namespace bench {

/// Counts of the service's log lines.
class LogCount {
public:
    /// Writes the lines to `path` too, unless it is empty.
    explicit LogCount(const std::string& path = "") : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "w")) {}
    ~LogCount() {
        if (file_) std::fclose(file_);
    }
    LogCount(const LogCount&) = delete;
    LogCount& operator=(const LogCount&) = delete;

    /// The service's log (Options::log); called by its one thread.
    std::function<void(const std::string&)> writer() {
        return [this](const std::string& line) {
            const std::string full =
                server::utcTime(std::chrono::system_clock::now()) + " xalvor-network: " + line + "\n";
            ++lines;
            bytes += full.size();
            bars += line.find("too many failed or malformed requests: its") != std::string::npos;
            summed += line.find("too many failed or malformed requests: ") != std::string::npos &&
                      line.find(" more from its ") != std::string::npos;
            if (file_) std::fputs(full.c_str(), file_);
        };
    }
    /// "N lines (B bytes), N a minute (B bytes)" over `seconds`.
    std::string said(double seconds) const {
        char text[160];
        std::snprintf(text, sizeof text, "%zu lines (%zu bytes), %.0f lines a minute (%.0f bytes)", lines.load(),
                      bytes.load(), double(lines) * 60 / seconds, double(bytes) * 60 / seconds);
        return text;
    }

    // bars: lines that bar a source or network; summed: lines that sum up a barred one's failures
    std::atomic<std::size_t> lines{0}, bytes{0}, bars{0}, summed{0};

private:
    std::FILE* file_;
};

}  // namespace bench
