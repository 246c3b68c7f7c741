#pragma once
// Options of the service benchmarks: "--name value" pairs anywhere on the command line.

#include <string>

namespace bench {

/// The number after `name` on the command line, or `fallback` when it is not given.
inline double arg(int argc, char** argv, const std::string& name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return std::stod(argv[i + 1]);
    }
    return fallback;
}

/// The text after `name` on the command line, or `fallback` when it is not given.
inline std::string textArg(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return argv[i + 1];
    }
    return fallback;
}

}  // namespace bench
