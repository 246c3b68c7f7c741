#pragma once

#include <functional>
#include <string>

namespace platform {

/// Opens a web address in the desktop's browser without a shell (xdg-open is run with the
/// address as its single argument). Only http and https addresses without control
/// characters are accepted. Every accepted call is logged as "open:ADDRESS". The call
/// returns at once: the launcher is reaped in the background. False when the address is
/// refused or the launcher could not be started (said once on stderr).
bool openUrl(const std::string& address);
/// Replaces what actually opens the address (headless runs install one that does nothing);
/// an empty function restores the desktop launcher.
void setUrlLauncher(std::function<bool(const std::string&)> launcher);

}  // namespace platform
