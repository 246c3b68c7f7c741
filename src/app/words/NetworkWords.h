#pragma once
// What the game network's alerts and panels say beyond the game's text table, in each
// language of that table: the search and invitation panels, how an invitation the player
// sent ended or why it was not sent, the leaderboard and achievement panels, that the
// sign-in went to another game, and that a sign-in renamed the player.

#include <string>
#include <string_view>

namespace app {

/// The network's own words in one language. The fields marked "follows a name" come after a
/// player's alias (or the id the player gave) and a space ("Bo declined ..."), as the text
/// table's "is gone ..." does; the others stand alone.
struct NetworkWords {
    // How an invitation the player sent ended, or why the service did not send it.
    const char* declined;  ///< follows a name: the invited player turned the invitation down
    const char* busy;      ///< follows a name: in a game or answering another invitation
    const char* noAnswer;  ///< follows a name: the invitation expired unanswered
    const char* unknown;   ///< follows a name: no such player, or not signed in
    // Invitations the game refuses to send.
    const char* self;      ///< the player's own id
    const char* notAnId;   ///< follows the text given: it is no player id
    /// A whole sentence: the same player signed in from another game.
    const char* replaced;
    /// A whole sentence: this game's own connection to the game network was lost, and with it
    /// the match under way.
    const char* connectionLost;
    /// A whole sentence: the connection was lost, and nothing more (a game already decided).
    const char* linkLost;

    // The invitation a player receives.
    const char* invitation;  ///< the alert's title (also of the alerts above)
    const char* invites;     ///< follows a name: the inviter asks for a game
    const char* aPlayer;     ///< the inviter's name when the service gives none
    const char* decline;     ///< button
    const char* accept;      ///< button

    // The search panel.
    const char* looking;          ///< a random opponent is sought
    const char* waitingOpponent;  ///< an invitation was sent, the invited player not yet named
    const char* waitingFor;       ///< precedes a name and " ...": waiting for that player
    /// The same, elided before a name that begins with a vowel (French "En attente d'"), with
    /// no space after it; nullptr in a language that does not elide.
    const char* waitingForElided = nullptr;
    const char* cancel;           ///< button

    // The leaderboard and achievement panels.
    const char* leaderboard;         ///< title
    const char* noScore;             ///< an empty leaderboard
    const char* leaderboardUnread;   ///< the leaderboard could not be read
    const char* achievements;        ///< title
    const char* noAchievement;       ///< no achievement yet
    const char* achievementsUnread;  ///< the achievements could not be read
};

/// The words for row `langage` (0..10) of the game's text table; English for any other value.
const NetworkWords& networkWords(int langage);

/// That the game network renamed the player from `was` to `now`, in row `langage` of the text
/// table ("You were known as Eve; you are now Eva."), each name a run of its own (nameRun).
std::string renamedSentence(int langage, std::string_view was, std::string_view now);

/// The row of the text table the game shows now (its settings, in the data folder).
int shownLangage();

}  // namespace app
