#pragma once
// What the game network's alerts say beyond the game's text table, in each language of that
// table: how an invitation the player sent ended, and that its sign-in went to another game.

namespace app {

/// The network alerts' own words in one language. The first three follow the invited
/// player's alias and a space ("Bo declined ..."), as the text table's "is gone ..." does.
struct NetworkWords {
    const char* declined;  ///< the invited player turned the invitation down
    const char* busy;      ///< the invited player is in a game or answering another invitation
    const char* noAnswer;  ///< the invitation expired unanswered
    const char* replaced;  ///< a whole sentence: the same player signed in from another game
};

/// The words for row `langage` (0..10) of the game's text table; English for any other value.
const NetworkWords& networkWords(int langage);

}  // namespace app
