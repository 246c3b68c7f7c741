#pragma once

#include "platform/core/App.h"

namespace app {

/// Registers the menu and makes it the first scene, and installs the start-up hook that
/// launches the application in the view the backend made: the host's view start-up and its
/// first appearance.
void installApplication();

/// Ends the application: posts "abandonne" and destroys the host. Call after the run.
void terminateApplication();

}  // namespace app
