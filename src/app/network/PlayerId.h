#pragma once
// `xalvor --player-id`: the id the game network knows this data folder's player by, the one
// another player sets in XALVOR_INVITE.

#include <ostream>
#include <string>

namespace app {

/// Prints the player id of `dataDir`'s key ("" = the default data folder) on `out`; 0, or 1
/// with one line on `err` when there is no folder or no key yet. Never makes a key.
int printPlayerId(const std::string& dataDir, std::ostream& out, std::ostream& err);

}  // namespace app
