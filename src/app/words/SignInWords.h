#pragma once
// The sign-in panel's own words: the network's strings, kept apart from the game's text table,
// in each language of that table.

#include <array>

#include "net/Alias.h"

namespace app {

/// Why an alias is refused, one sentence per net::AliasProblem.
using AliasReasons = std::array<const char*, net::kAliasProblems>;

/// What the sign-in panel says, in one language.
struct SignInWords {
    const char* prompt;            ///< asks for the alias
    const char* later;             ///< the button that declines
    const char* ok;                ///< the button that confirms
    const char* signingIn;         ///< while the answer is awaited
    const char* unreachable;       ///< the service did not answer
    const char* refused;           ///< the service refused the connection or the sign-in for now
    const char* atLimit;           ///< typing stopped: the alias is as long as one can be
    const char* leftOut;           ///< what of the typed text was not taken, in place of "{}"
    const AliasReasons* reasons;   ///< why an alias is refused; null: the service's English
};

/// The words for row `langage` (0..10) of the game's text table, the language the game shows;
/// English for any other value.
const SignInWords& signInWords(int langage);

/// Why an alias with `problem` is refused, in the language of `words`.
const char* aliasReason(const SignInWords& words, net::AliasProblem problem);

}  // namespace app
