#pragma once

#include "platform/core/App.h"

#include <iosfwd>

namespace platform {

// Script commands, one per line ('#' starts a comment):
//   wait SECONDS        run frames of 1/60 s (and a last shorter one) for that much game time
//   frames N            run N frames of 1/60 s
//   frame SECONDS       run one frame of that length
//   down X Y / move X Y / up X Y / tap X Y   touches in scene points (tap: down, a frame, up)
//   type TEXT           types TEXT (the rest of the line, words joined by one space) into the
//                       focused field: the open panel's, else the scene's
//   key enter|backspace|escape   presses an editing key in the focused field
//   alert INDEX         answers the open alert with its button INDEX
//   until FIELD VALUE SECONDS   runs frames of 1/60 s, 0.25 ms of real time apart, until the
//                       dump shows FIELD equal to VALUE (or to one of "A|B|..."), or stops
//                       the script with status 1 once SECONDS of real time have passed.
//                       FIELD is a scene field, or `scene` (the scene's class), `alert` (the
//                       open alert's title) or `panel` (the open panel's node name); `null`
//                       when absent.
//   await FIELD VALUE SECONDS   the same, with the game's clock kept at the pace of the wall
//                       clock (1/60 s of game time per 1/60 s of real time): how a script waits
//                       for another process, such as the opponent's game or the network
//                       service, without the game's own time-outs running out early.
//   dump                prints the view as one line of JSON
//   screenshot FILE     writes the view as a PNG (needs the SDL renderer)
//   quit                ends the script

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
