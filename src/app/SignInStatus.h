#pragma once
// Why the game network is not signed in, for the window: the game network sets it, the menu
// shows it under its "not signed in" alert.

#include <string>

namespace app {

/// The one-line reason the last sign-in failed or the service was lost (a refused
/// certificate, say); "" when signed in or nothing is known.
const std::string& notSignedInReason();
/// Sets the reason ("" clears it).
void setNotSignedInReason(std::string reason);

}  // namespace app
