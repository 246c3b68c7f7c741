#pragma once

#include "platform/core/App.h"

#include <iosfwd>

namespace platform {

/// Runs the game headless: makes a view of options.size, runs the start-up hook, presents
/// options.scene (or the registry's first scene when the hook presented none), then runs
/// the script from options.script (standard input when "" or "-"). Dumps go to `out`,
/// errors to `err`. Returns 0, 1 when the run could not start, 2 for a malformed script.
///
/// Commands, one a line ('#' starts a comment): `wait SECONDS`, `frames N`, `frame SECONDS`,
/// `down|move|up|tap X Y`, `alert BUTTON_INDEX`, `dump`, `screenshot FILE`, `quit`, and
/// `until FIELD VALUE SECONDS`: runs frames of 1/60 s, 0.25 ms of real time apart,
/// until the dump shows FIELD (a scene field, or `scene`, or `alert` for the open alert's
/// title; `null` when absent) equal to VALUE (or to one of "A|B|..."), or stops the script with status 1 once SECONDS
/// of real time have passed. It lets a script wait for another process, such as the
/// opponent's game over the network.
int runHeadless(const AppOptions& options, std::ostream& out, std::ostream& err);
/// Same, reading the script from `script`.
int runHeadlessScript(const AppOptions& options, std::istream& script, std::ostream& out,
                      std::ostream& err);

}  // namespace platform
