/*
 * Strips, wraps and counts the direction controls that set a player's name apart in drawn text.
 * Every scan walks the UTF-8 bytes with markAt, which matches a whole mark at a byte offset.
 * without drops the matches, nameRun wraps the stripped name in one isolate pair, balancedLine
 * adds the isolates a single line leaves unclosed or unopened, and drawnCodePoints counts what is
 * left.
 */
#include "platform/core/NameRun.h"

#include <algorithm>
#include <span>

namespace platform {

namespace {

// The UTF-8 of the isolates (U+2066-2069), and of every direction control.
constexpr std::string_view kIsolates[] = {"\u2066", "\u2067", "\u2068", "\u2069"};
constexpr std::string_view kDirectionControls[] = {"\u2066", "\u2067", "\u2068", "\u2069", "\u200e", "\u200f",
                                                   "\u061c", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e"};

// The length of the mark among `marks` that `text` holds at byte `i`, or 0. UTF-8 lets no
// character's bytes begin inside another's, so a match is a whole character.
std::size_t markAt(std::string_view text, std::size_t i, std::span<const std::string_view> marks) {
    for (const std::string_view m : marks)
        if (text.substr(i).starts_with(m)) return m.size();
    return 0;
}

std::string without(std::string_view text, std::span<const std::string_view> marks) {
    std::string out;
    // Advances by a whole mark when one matches and by one byte otherwise, so any other multibyte
    // character is copied byte by byte, unchanged.
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = markAt(text, i, marks)) {
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

bool isDirectionControl(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string nameRun(std::string_view name) {
    const std::string bare = without(name, kDirectionControls);
    if (bare.empty()) return bare;
    return std::string(kNameRunStart) + bare + std::string(kNameRunEnd);
}

std::string withoutIsolates(std::string_view text) { return without(text, kIsolates); }

std::string balancedLine(std::string_view line) {
    std::size_t open = 0, unopened = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = markAt(line, i, kIsolates);
        // Only the closing mark ends a run; the other three isolates each open one, and a close
        // with nothing open counts as unopened. Example: a line holding a close, some text, then
        // an open gives unopened 1 and open 1, so one opening mark goes in front and one closing
        // mark at the end.
        if (n > 0 && line.substr(i).starts_with(kNameRunEnd)) {
            open > 0 ? --open : ++unopened;
        } else if (n > 0) {
            ++open;
        }
        i += std::max<std::size_t>(n, 1);
    }
    std::string out;
    for (std::size_t i = 0; i < unopened; ++i) out += kNameRunStart;
    out += line;
    for (std::size_t i = 0; i < open; ++i) out += kNameRunEnd;
    return out;
}

std::size_t drawnCodePoints(std::string_view text) {
    const std::string drawn = withoutIsolates(text);
    return static_cast<std::size_t>(
        std::count_if(drawn.begin(), drawn.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace platform
