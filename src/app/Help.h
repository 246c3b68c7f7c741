#pragma once

#include <string>

namespace app {

/// The full help: the usage line, every option, the names --scene takes (the scenes registered
/// so far), and every environment variable the game reads.
std::string helpText();
/// "xalvor VERSION".
std::string versionText();

}  // namespace app
