/*
 * Decides from code points and ICU's emoji properties whether a grapheme cluster shows as a colour
 * picture. It also gives a cheap test over whole strings, so callers can skip cutting text into
 * clusters when it holds no emoji sign.
 */
#include "platform/sdl/Emoji.h"

#include <unicode/uchar.h>

#include "platform/sdl/Utf8.h"

namespace platform::sdl {

namespace {

bool regionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }
bool skinTone(char32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }
bool has(char32_t cp, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(cp), p) != 0; }

}  // namespace

bool isEmojiCluster(std::string_view cluster) {
    const std::string text(cluster);
    std::size_t i = 0;
    if (text.empty()) return false;
    const char32_t first = decodeUtf8(text, i);
    bool asEmoji = false;  // a selector, tone, keycap or joiner asks for the picture
    while (i < text.size()) {
        const char32_t cp = decodeUtf8(text, i);
        // U+FE0E anywhere in the cluster keeps it text, even after a selector or skin tone was
        // seen.
        if (cp == 0xFE0E) return false;
        asEmoji = asEmoji || cp == 0xFE0F || cp == 0x20E3 || cp == 0x200D || skinTone(cp);
    }
    if (regionalIndicator(first) || has(first, UCHAR_EMOJI_PRESENTATION)) return true;
    // A character that is emoji only on request needs one: for example, the digit 1 followed by
    // U+FE0F and U+20E3 is drawn as a keycap.
    return asEmoji && has(first, UCHAR_EMOJI);
}

bool mayHoldEmoji(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeUtf8(text, i);
        if (cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x2000 && has(cp, UCHAR_EMOJI_PRESENTATION))) return true;
    }
    return false;
}

}  // namespace platform::sdl
