#pragma once

#include <string>

namespace app {

/// The full help: the usage line, every option, and every environment variable the game reads.
std::string helpText();
/// "xalvor VERSION".
std::string versionText();

}  // namespace app
