/*
 * Implements the header's guards for outside input: a stat test of the file kind, a bracket
 * counter that runs before the JSON parser so deep nesting is refused before any recursion, a
 * byte-by-byte UTF-8 checker, and a dump that replaces bad bytes.
 */
#include "platform/system/SafeFiles.h"

#include <cerrno>

#include <sys/stat.h>

namespace platform {

bool missingOrRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links; any failure other than ENOENT (no permission, a file used as a folder)
    // gives false, so a path that cannot be checked is never treated as openable.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Example: "[[1]]" with maxDepth 1 makes depth 2 at the second '[' and returns false
            // at once, before the rest of the text is read.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // Closing brackets only count down; text whose brackets do not balance is left for the
            // parser to judge.
            --depth;
        }
    }
    return true;
}

nlohmann::json parseJsonBounded(std::string_view text, int maxDepth) {
    // Discarded is also what parse() returns on bad text with exceptions off, so callers test
    // is_discarded() for both cases.
    if (!jsonDepthWithin(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the range of the byte after the lead
        // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        // The lead is still counted in end - p, so the whole sequence needs end - p > more: a
        // two-byte lead as the last byte leaves end - p == 1 and is refused.
        if (end - p <= more) return false;
        // Only the byte after the lead has a narrowed range; for example E0 80 80 would encode a
        // value below U+0800 and fails against lo = A0.
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += more + 1;
    }
    return true;
}

std::string dumpJsonSafe(const nlohmann::json& value, int indent) {
    // error_handler_t::replace writes U+FFFD in place of invalid bytes; false keeps non-ASCII text
    // unescaped.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
