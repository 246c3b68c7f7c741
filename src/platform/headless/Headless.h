#pragma once

#include "platform/core/App.h"

#include <iosfwd>

namespace platform {

/// Runs the game headless: makes a view of options.size, runs the start-up hook, presents
/// options.scene (or the registry's first scene when the hook presented none), then runs
/// the script from options.script (standard input when "" or "-"). Dumps go to `out`,
/// errors to `err`. Returns 0, 1 when the run could not start, 2 for a malformed script or a
/// script path that is not a readable regular file.
int runHeadless(const AppOptions& options, std::ostream& out, std::ostream& err);
/// Same, reading the script from `script`.
int runHeadlessScript(const AppOptions& options, std::istream& script, std::ostream& out,
                      std::ostream& err);

}  // namespace platform
