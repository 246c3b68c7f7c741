#pragma once
// Starting the game network's service on this machine when the game finds none running.

#include <string>
#include <vector>

namespace app {

/// The service program: xalvor-network next to the running game's own executable, else the
/// bare name (found on PATH when started).
std::string serviceProgram();

/// Starts `program` with `args`, detached from the game: in a session of its own, its input
/// and output on /dev/null, never left as a zombie of the game. True once it is started
/// (a program that cannot be run fails in the detached process, silently).
bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error);

}  // namespace app
