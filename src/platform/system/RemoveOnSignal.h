#pragma once
// A folder made for one run (the headless driver's data folder, private key included) goes
// with the run even when SIGINT, SIGTERM or SIGHUP ends it.

#include <string>

namespace platform {

/// Removes `folder` and everything in it when SIGINT, SIGTERM or SIGHUP arrives, then lets the
/// signal do what it did before (a handler installed earlier runs; else the process ends by the
/// signal). One folder at a time; false when `folder` is too long to hold.
bool removeOnSignal(const std::string& folder);

/// Forgets the folder and restores the handlers that were there before removeOnSignal().
void forgetRemoveOnSignal();

}  // namespace platform
