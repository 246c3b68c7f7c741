#pragma once
// Why the game network refused something or closed the connection, in the game's language: the
// service gives a reason code and an English sentence, which may carry a player's alias or a
// wait in seconds; the game says the reasons it knows in its own words, keeping both. One
// table answers for every window that says them: the sign-in panel, the "not signed in" alert
// and the invitation alerts.

#include <optional>
#include <string>
#include <string_view>

namespace app {

/// What the service's refusal with code `reason` and words `error` (a `bye`, or a refused
/// sign-in or invitation) says, in row `langage` (0..10) of the game's text table (English for
/// any other value), with the alias and the number of seconds it names; nothing for a refusal
/// the game does not know.
std::optional<std::string> knownRefusal(int langage, std::string_view reason, std::string_view error);

/// knownRefusal(), or the service's own words for a refusal the game does not know.
std::string refusalReason(int langage, std::string_view reason, std::string_view error);

/// What a refused sign-in says, in the panel and in the "not signed in" alert alike.
struct SignInRefusal {
    std::string message;  ///< in the game's language
    std::string detail;   ///< the service's words for a refusal the game does not know, else ""
    /// The message, and the detail on a line of its own when there is one.
    std::string text() const;
};

/// A refused sign-in with code `reason` and words `error`, in row `langage`: a known refusal in
/// the game's words; any other says in them that the alias is not accepted (an alias refusal)
/// or that the sign-in was refused, with the service's sentence as its detail.
SignInRefusal signInRefusal(int langage, std::string_view reason, std::string_view error);

}  // namespace app
