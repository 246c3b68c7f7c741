#pragma once
// Why the game network is not signed in, for the window: the game network sets it, the menu
// shows it under its "not signed in" alert.

#include <functional>
#include <string>

namespace app {

/// The one-line reason the last sign-in failed or the service was lost (a refused
/// certificate, say), as it was set; "" when signed in or nothing is known.
const std::string& notSignedInReason();
/// The reason in row `langage` (0..10) of the game's text table, for one set as a saying;
/// any other as it was set.
std::string notSignedInReason(int langage);
/// Sets the reason ("" clears it).
void setNotSignedInReason(std::string reason);
/// Sets a reason said in the language the game shows when it is read: `say` gives it for a
/// row of the text table (for a reason known before the game's settings can be read).
void setNotSignedInReason(std::function<std::string(int langage)> say);

}  // namespace app
