#pragma once
// Why the game network refused something or closed the connection, in the game's language: the
// service gives a reason code and an English sentence, which may carry a player's alias or a
// wait in seconds; the game says the reasons it knows in its own words, keeping both.

#include <string>
#include <string_view>

namespace app {

/// What the service's refusal with code `reason` and words `error` (a `bye`, or a refused
/// sign-in or invitation) says, in row `langage` (0..10) of the game's text table (English for
/// any other value), with the alias and the number of seconds it names; the service's own
/// words for a refusal the game does not know.
std::string refusalReason(int langage, std::string_view reason, std::string_view error);

}  // namespace app
