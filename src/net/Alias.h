#pragma once
// Player aliases, checked the same way by the game's sign-in panel and by the service: which
// characters and names a player may take (none that hide, reorder or imitate other text), and
// the keys under which two aliases count as one ("Ana", "ANA", "Ａｎａ" and Cyrillic "Аna").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    RareLetter,
    LatinWithOther,
    Unchecked,
};
/// How many AliasProblem values there are.
inline constexpr int kAliasProblems = static_cast<int>(AliasProblem::Unchecked) + 1;

/// The English sentence a player reads for `problem` (what the service sends).
const char* aliasProblemText(AliasProblem problem);

/// The English sentence the service sends for white space (any of Unicode's) at either end of a
/// new alias, a rule of the service's alone: the game takes that white space away before sending.
inline constexpr const char* kEndSpaceText = "An alias cannot begin or end with white space";

/// The problem whose English sentence is `text`; nothing for any other text.
std::optional<AliasProblem> aliasProblemOf(std::string_view text);

/// Why `text` holds a character no alias may hold (a control, a text-direction control, a
/// line break, an invisible or formatting character, an unassigned, private-use or
/// noncharacter code point); nothing when every character of it may stand in an alias. The
/// zero-width joiner and non-joiner pass here: aliasProblem judges them in their place.
/// U+FE0F and the tag characters pass only inside an emoji sequence of `text` as Unicode
/// defines them: an emoji with U+FE0F ("❤️"), a keycap ("1️⃣"), a region's flag (the black
/// flag, tags, the cancel tag), pictographs joined by joiners ("👩‍💻").
std::optional<AliasProblem> aliasCharactersProblem(std::string_view text);

/// A character of typed text that no alias may hold: its bytes in the text, and why.
struct RefusedCharacter {
    std::size_t at;      ///< where it begins
    std::size_t length;  ///< how many bytes it takes
    AliasProblem why;
};

/// The characters of `text` from byte `from` on that no alias may hold, as
/// aliasCharactersProblem judges them in all of `text`, save that `text` is still being typed:
/// an emoji sequence at its end may be unfinished (a flag's tags before their cancel tag).
/// Bytes that are not UTF-8 are refused as such.
std::vector<RefusedCharacter> typedCharactersRefused(std::string_view text, std::size_t from);

/// Why `alias` may not be taken: empty, more than kMaxName bytes as it stands, or invalid
/// UTF-8; else, judged in its composed form (NFC) so that a letter typed with separate marks is
/// the letter they make: the characters above, a joiner where neither its script nor an emoji
/// sequence needs one, a keycap mark outside a keycap, nothing visible, stray, piled-up or
/// foreign marks, letters Unicode does not recommend for identifiers, scripts mixed the way
/// look-alikes are made, Latin mixed with a script other than Chinese, Japanese or Korean.
/// Nothing when it may.
std::optional<AliasProblem> aliasProblem(std::string_view alias);

/// The uniqueness keys of an alias, sorted, each once: its NFKC case fold, and the confusable
/// skeletons (Unicode TS #39) of its NFKC form as written and set in capitals; each without
/// joiners, U+FE0F, tags and marks under a letter, with runs of white space made one and the
/// ends trimmed, and marked with its kind (a case fold meets only case folds, a skeleton only
/// skeletons).
/// Two aliases are one when any key of one is a key of the other: they differ only in case,
/// width, normal form, spacing or by look-alike letters of any script ("ALICE", "Alice",
/// "AIice", "ⒶⓁⒾⒸⒺ"; "москва", "Москва"; "раураӏ", "paypal"; Greek "ΚΑΤΕ", "Kate"), while
/// letters alike in one case only stay apart ("Maria", "Marla"). Nothing when nothing is left.
std::optional<std::vector<std::string>> aliasKeys(std::string_view alias);

/// Names the rules aliasKeys follows (with the Unicode data they come from); a key stored
/// under another version is out of date.
std::string aliasKeyVersion();

}  // namespace net
