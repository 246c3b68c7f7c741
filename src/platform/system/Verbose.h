#pragma once
// Whether the game says more than its problems: XALVOR_VERBOSE=1 brings back the details
// (devices chosen, services reached) that a healthy start keeps quiet about.

#include <iostream>

namespace platform {

/// True when XALVOR_VERBOSE is set to 1 (read once).
bool verbose();
/// stderr when verbose, otherwise a stream that discards what it is given.
std::ostream& detail();

}  // namespace platform
