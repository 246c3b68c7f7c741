/*
 * Checks both protocol sides share: membership of an id in the fixed lists of Protocol.h, a
 * bracket-depth scan run before any JSON parser, and a strict UTF-8 validator. Both scanners make
 * a single pass over the bytes without allocating.
 */
#include "net/Protocol.h"

#include <algorithm>

namespace net {

bool knownLeaderboard(std::string_view id) { return id == kLeaderboard; }

bool knownAchievement(std::string_view id) {
    return std::find(kAchievements.begin(), kAchievements.end(), id) != kAchievements.end();
}

// Brackets inside strings do not count, and `escaped` keeps \" from ending a string. Closers at
// depth 0 are ignored and balance is never checked, only depth: "[[1]]" with maxDepth 1 fails on
// the second '['.
bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // All continuation bytes must lie inside the text: a lone trailing 0xC3 fails here.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // kMin rejects overlong forms: C0 80 decodes to 0, below 0x80 for one extra byte, and is
        // refused.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace net
