#pragma once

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

/// Ends the application: posts "abandonne" and destroys the host. Call after the run.
void terminateApplication();

}  // namespace app
