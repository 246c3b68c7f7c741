/*
 * Reads XALVOR_VERBOSE once and sends detail output either to stderr or nowhere.
 */
#include "platform/system/Verbose.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace platform {

bool verbose() {
    // Initialised once on first call; later changes to the environment are ignored, and only the
    // exact value "1" turns it on.
    static const bool on = [] {
        const char* v = std::getenv("XALVOR_VERBOSE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

std::ostream& detail() {
    // A stream with no buffer has badbit set, so whatever is written to it is dropped.
    static std::ostream discard(nullptr);
    return verbose() ? std::cerr : discard;
}

}  // namespace platform
