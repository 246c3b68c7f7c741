#pragma once
// The sign-in panel's own words: the network's strings, kept apart from the game's text table,
// in each language of that table.

namespace app {

/// What the sign-in panel says, in one language.
struct SignInWords {
    const char* prompt;       ///< asks for the alias
    const char* later;        ///< the button that declines
    const char* ok;           ///< the button that confirms
    const char* signingIn;    ///< while the answer is awaited
    const char* unreachable;  ///< the service did not answer
    const char* aliasTaken;   ///< another player has the alias
    const char* badAlias;     ///< the service does not accept the alias
};

/// The words for row `langage` (0..10) of the game's text table, the language the game shows;
/// English for any other value.
const SignInWords& signInWords(int langage);

}  // namespace app
