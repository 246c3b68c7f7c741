#pragma once
// Emoji that need U+FE0F, a joiner or tags, as phone keyboards and emoji pickers send them, and
// those characters where no emoji sequence holds them: the table both the service's and the
// sign-in panel's tests judge, since both follow one rule.

namespace testsupport {

/// An alias with an emoji sequence, and what the sequence is.
struct EmojiAlias {
    const char* alias;
    const char* what;
};

/// Aliases every rule takes; their keys differ, so all may be held at once.
inline constexpr EmojiAlias kEmojiAliases[] = {
    {"Ana\u2764\uFE0F", "red heart with U+FE0F"},
    {"Bo1\uFE0F\u20E3", "keycap 1"},
    {"Bo#\uFE0F\u20E3", "keycap #"},
    {"Bo*\uFE0F\u20E3", "keycap *"},
    {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "family"},
    {"\U0001F469\u200D\U0001F4BB", "woman at a computer"},
    {"\U0001F469\U0001F3FD\u200D\U0001F4BB", "with a skin tone"},
    {"\U0001F3F3\uFE0F\u200D\U0001F308", "rainbow flag"},
    {"\U0001F3F4\u200D\u2620\uFE0F", "pirate flag"},
    {"Sco \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", "Scotland's flag"},
    {"Eng \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", "England's flag"},
    {"Cy \U0001F1E8\U0001F1FE", "Cyprus' flag"},
    {"Mia\u2764\uFE0F\u200D\U0001F525", "heart on fire"},
    {"Lu 7\uFE0F", "a digit asked for as emoji"},
};

/// Aliases with U+FE0F, a joiner, a keycap or tags that no emoji sequence holds, and a word of
/// why they are refused.
inline constexpr EmojiAlias kStrayEmojiParts[] = {
    {"A\u200DB", "invisible"},                                          // joiner between letters
    {"A\uFE0F", "invisible"},                                           // selector after a letter
    {"\uFE0F", "invisible"},
    {"Ana\u2764\uFE0F\uFE0F", "invisible"},                             // a second selector
    {"Ana\U000E0067", "invisible"},                                     // a lone tag
    {"Ana\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", "invisible"},  // no black flag
    {"Bo\U0001F3F4\U000E0067\U000E0062\U000E0073", "invisible"},        // no cancel tag
    {"Bo\U0001F3F4\U000E007F", "invisible"},                            // the cancel tag alone
    {"\U0001F469\u200D", "invisible"},                                  // a joiner with nothing after it
    {"\u200D\U0001F469", "invisible"},
    {"\U0001F469\u200D\u200D\U0001F4BB", "invisible"},
    {"1\uFE0F\u200D2", "invisible"},                                    // digits are no pictographs
    {"Bo\u20E3", "loose mark"},                                         // a keycap on a letter
};

}  // namespace testsupport
