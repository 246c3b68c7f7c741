#include "platform/core/NameRun.h"

namespace platform {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point at byte `i` and its length in bytes (a stray byte as itself).
char32_t codePointAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    length = 1;
    while (length <= extra && i + length < s.size() && continuation(s[i + length]))
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + length++]) & 0x3F);
    return cp;
}

// Calls `each(cp, bytes)` for every code point of `text`.
template <typename Each>
void forEachCodePoint(std::string_view text, Each each) {
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        const char32_t cp = codePointAt(text, i, n);
        each(cp, text.substr(i, n));
    }
}

bool isIsolate(char32_t cp) { return cp >= 0x2066 && cp <= 0x2069; }

}  // namespace

bool isDirectionControl(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) || isIsolate(cp);
}

std::string nameRun(std::string_view name) {
    std::string bare;
    forEachCodePoint(name, [&](char32_t cp, std::string_view bytes) {
        if (!isDirectionControl(cp)) bare += bytes;
    });
    if (bare.empty()) return bare;
    return std::string(kNameRunStart) + bare + std::string(kNameRunEnd);
}

std::string withoutIsolates(std::string_view text) {
    std::string out;
    forEachCodePoint(text, [&](char32_t cp, std::string_view bytes) {
        if (!isIsolate(cp)) out += bytes;
    });
    return out;
}

std::string balancedLine(std::string_view line) {
    std::size_t open = 0, unopened = 0;
    forEachCodePoint(line, [&](char32_t cp, std::string_view) {
        if (cp == 0x2069) {
            open > 0 ? --open : ++unopened;
        } else if (isIsolate(cp)) {
            ++open;
        }
    });
    std::string out;
    for (std::size_t i = 0; i < unopened; ++i) out += kNameRunStart;
    out += line;
    for (std::size_t i = 0; i < open; ++i) out += kNameRunEnd;
    return out;
}

std::size_t drawnCodePoints(std::string_view text) {
    std::size_t n = 0;
    forEachCodePoint(text, [&](char32_t cp, std::string_view) { n += isIsolate(cp) ? 0 : 1; });
    return n;
}

}  // namespace platform
