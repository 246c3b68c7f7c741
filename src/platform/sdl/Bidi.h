#pragma once
// Right-to-left text (Arabic, Hebrew, ...) put in display order with ICU's bidi algorithm.

#include <string>
#include <vector>

namespace platform::sdl {

/// A stretch of one direction, its characters in reading (logical) order, UTF-8.
struct DirectionalRun {
    std::string text;
    bool rightToLeft = false;
};

/// True when the UTF-8 text holds a character written right to left.
bool hasRightToLeft(const std::string& utf8);

/// True when the line's own direction is right to left: its first strong character outside
/// an isolated run is written right to left (as visualRuns decides).
bool readsRightToLeft(const std::string& utf8);

/// The runs of a one-line text in the order they show from left to right. The line's own
/// direction is that of its first strong character, so a Hebrew name with a Latin word inside
/// keeps the Latin word where a Hebrew reader expects it; a name isolated in a line of words
/// (see platform/core/NameRun.h) is ordered on its own and decides neither the line's
/// direction nor the order of the words around it. Neighbouring left-to-right stretches come
/// as one run, and the runs hold no direction controls. Invalid UTF-8 gives one LTR run.
std::vector<DirectionalRun> visualRuns(const std::string& utf8);

/// `utf8` without the characters that steer direction and draw nothing (see
/// isDirectionControl).
std::string withoutDirectionControls(const std::string& utf8);

/// `utf8` as it is drawn: without its direction controls when it holds nothing written right
/// to left (they order nothing then, and the line is drawn as plain text); else as it is.
std::string plainWhereLeftToRight(const std::string& utf8);

/// The whole line in display order, right-to-left runs reversed (with mirrored brackets), for
/// drawing without a shaper and for tests.
std::string visualOrder(const std::string& utf8);

}  // namespace platform::sdl
