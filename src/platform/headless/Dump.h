#pragma once

#include <string>

namespace platform {

class View;

/// One line of JSON describing the view: the clock, the scene's class and fields, every
/// node in drawing order, the open alert and the events since the previous dump (which it
/// takes from the event log).
std::string dumpView(View& view);

}  // namespace platform
