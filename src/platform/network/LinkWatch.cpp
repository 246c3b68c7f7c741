/*
 * Turns XALVOR_NETWORK_PING into a watch through LinkWatch::forPing; an unset or empty value gives
 * the default without a message.
 */
#include "platform/network/LinkWatch.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace platform::network {

LinkWatch linkWatchFromEnvironment() {
    const char* text = std::getenv("XALVOR_NETWORK_PING");
    if (!text || !*text) return {};
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Trailing text fails the end check, and NaN fails both bounds; "2.5" becomes 2500 ms, so
    // doubtful comes at 7.5 s and dead at 20 s.
    if (end == text || *end != '\0' || !(seconds >= 0.05 && seconds <= 3600)) {
        std::cerr << "xalvor: XALVOR_NETWORK_PING=\"" << text
                  << "\" is not a number of seconds from 0.05 to 3600; the service's default is assumed\n";
        return {};
    }
    return LinkWatch::forPing(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

}  // namespace platform::network
