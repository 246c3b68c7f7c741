#pragma once
// UTF-8 code points in and out, for the text renderer and typed text.

#include <string>

#include "platform/system/SafeFiles.h"

namespace platform::sdl {

/// Decodes the code point at `i` and moves `i` past it; invalid bytes come back as themselves.
inline char32_t decodeUtf8(const std::string& s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

/// Appends the UTF-8 form of a code point.
inline void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Typed text as UTF-8. X's key lookup without an input context gives ISO 8859-1 bytes (a
/// dead acute comes as 0xB4, "é" as 0xE9): text that is not UTF-8 is read as such, never
/// passed on as invalid bytes.
inline std::string typedText(const std::string& text) {
    if (platform::isValidUtf8(text)) return text;
    std::string out;
    for (char c : text) appendUtf8(static_cast<unsigned char>(c), out);
    return out;
}

}  // namespace platform::sdl
