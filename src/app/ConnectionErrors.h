#pragma once
// Why the game network could not be reached or its connection went, in the game's language:
// the client says it in English with the system's own words in it (for stderr); the player
// reads the game's sentence for it.

#include <string>
#include <string_view>

namespace app {

/// What the game network client's `error` (why it could not connect or lost the connection)
/// says, in row `langage` (0..10) of the game's text table (English for any other value); for
/// an error the game does not know, that the game network cannot be reached, as the sign-in
/// panel says it.
std::string connectionError(int langage, std::string_view error);

/// That the game network cannot be reached, as a whole sentence with its full stop (the sign-in
/// panel's heading for it is no sentence), in row `langage` of the game's text table.
std::string unreachableSentence(int langage);

/// Why the game network is off from the start.
enum class NetworkOff {
    BadAddress,  ///< XALVOR_NETWORK names no address
    NoKey,       ///< the player's key could not be read or made
};
/// `why` in row `langage` of the game's text table.
const char* networkOffReason(int langage, NetworkOff why);

}  // namespace app
