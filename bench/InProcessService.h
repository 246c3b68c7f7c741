#pragma once
// The service started in this process, for the benchmarks that drive it with raw clients.

#include <cstdio>
#include <string>

#include "server/Service.h"

namespace bench {

/// Starts a service with `options`, runs `body(service)` beside it and stops it; returns what
/// `body` returns, or 1 (said on stderr under `program`'s name) when the service cannot start.
template <class Body>
int withService(const server::Options& options, const char* program, Body body) {
    server::Service service(options);
    std::string error;
    if (!service.start(error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    return body(service);
}

}  // namespace bench
