#pragma once
// Player aliases, checked the same way by the game's sign-in panel and by the service: which
// characters and names a player may take (none that hide, reorder or imitate other text), and
// the key under which two aliases count as one ("Ana", "ANA", "Ａｎａ" and Cyrillic "Аna").

#include <optional>
#include <string>
#include <string_view>

namespace net {

/// Most combining marks one character may carry.
inline constexpr int kMaxMarks = 4;

/// Why an alias may not be taken. The service sends the English sentence of each
/// (aliasProblemText); the game shows its own words for it.
enum class AliasProblem {
    Empty,
    TooLong,
    NotUtf8,
    LineBreak,
    DirectionControl,
    Control,
    Invisible,
    Format,
    Unassigned,
    StrayMark,
    PiledMarks,
    NothingVisible,
    MixedScripts,
    MixedDigits,
    RepeatedMark,
    DotOnDottedLetter,
    ForeignMark,
    Unchecked,
};
/// How many AliasProblem values there are.
inline constexpr int kAliasProblems = static_cast<int>(AliasProblem::Unchecked) + 1;

/// The English sentence a player reads for `problem` (what the service sends).
const char* aliasProblemText(AliasProblem problem);

/// The problem whose English sentence is `text`; nothing for any other text.
std::optional<AliasProblem> aliasProblemOf(std::string_view text);

/// Why `text` holds a character no alias may hold (a control, a text-direction control, a
/// line break, an invisible or formatting character, an unassigned, private-use or
/// noncharacter code point); nothing when every character of it may stand in an alias.
std::optional<AliasProblem> aliasCharactersProblem(std::string_view text);

/// Why `alias` may not be taken: the characters above, and the name as a whole (empty, too
/// long, invalid UTF-8, nothing visible, stray, piled-up or foreign marks, scripts mixed the
/// way look-alikes are made); nothing when it may.
std::optional<AliasProblem> aliasProblem(std::string_view alias);

/// The uniqueness key of an alias: its NFKC case fold, set in capitals and reduced to its
/// confusable skeleton (Unicode TS #39), then folded and reduced again until it settles, with
/// runs of white space made one and the ends trimmed. Aliases that differ only in case,
/// width, normal form, spacing or by look-alike letters of any script share a key ("ALICE",
/// "Alice", "AIice", "ⒶⓁⒾⒸⒺ"; "москва", "Москва"; "раураӏ", "paypal"). Nothing when nothing
/// is left.
std::optional<std::string> aliasKey(std::string_view alias);

/// Names the rules aliasKey follows (with the Unicode data they come from); a key stored
/// under another version is out of date.
std::string aliasKeyVersion();

}  // namespace net
