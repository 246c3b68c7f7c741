#pragma once

#include <string>

#include "platform/core/App.h"

namespace app {

/// Registers the menu and makes it the first scene, and installs the start-up hook that
/// launches the application in the view the backend made: the host's view start-up and its
/// first appearance.
void installApplication();

/// The view size of a windowed run: the screen size stored at the first start (portrait, short
/// side across), so that the game keeps the size it was built at whatever the window does;
/// options.size when --size was given or nothing usable is stored yet.
platform::Size windowViewSize(const platform::AppOptions& options);

/// Why the game cannot be laid out whole at the view size `size` (the --size option), or
/// an empty string when it can: an upright view wider than 300 points whose height is 1.3
/// to 1.78 times its width, as the phones and tablets the layout was made for.
std::string sizeRefusal(platform::Size size);

/// True once the application has started in a view in this process (the start-up hook ran):
/// from then on the game may have used its data folder.
bool applicationStarted();

/// Ends the application: posts "abandonne" and destroys the host. Call after the run.
void terminateApplication();

}  // namespace app
