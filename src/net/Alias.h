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

/// Why `text` holds a character no alias may hold (a control, a text-direction control, a
/// line break, an invisible, unassigned, private-use or noncharacter code point), as a
/// sentence a player reads; nothing when every character of it may stand in an alias.
std::optional<std::string> aliasCharactersProblem(std::string_view text);

/// Why `alias` may not be taken, as a sentence a player reads: the characters above, and the
/// name as a whole (empty, too long, invalid UTF-8, nothing visible, stray or piled-up marks,
/// scripts mixed the way look-alikes are made); nothing when it may.
std::optional<std::string> aliasProblem(std::string_view alias);

/// The uniqueness key of an alias: its confusable skeleton (Unicode TS #39) folded by NFKC
/// and case, with surrounding white space dropped, so aliases that differ only in case, width,
/// normal form or by look-alike letters share a key. Nothing when nothing is left.
std::optional<std::string> aliasKey(std::string_view alias);

/// Names the rules aliasKey follows (with the Unicode data they come from); a key stored
/// under another version is out of date.
std::string aliasKeyVersion();

}  // namespace net
