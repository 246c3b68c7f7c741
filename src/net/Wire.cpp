/*
 * Base64 with the standard alphabet and padding, name checks, and line splitting for the
 * newline-delimited protocol. takeLines is called as bytes arrive on a connection: it moves
 * finished lines out and keeps the unfinished tail in the caller's buffer for the next call.
 */
#include "net/Wire.h"

#include <array>

namespace net {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet; every other character, '=' included, gives -1.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string toBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full group of three bytes becomes 24 bits, read as four 6-bit indices from bit 18 down:
    // "Man" gives "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) |
                          std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    // One leftover byte gives two characters and "==", two give three characters and "=": "M"
    // becomes "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint8_t(bytes[i]) << 16;
        if (rest == 2) v |= std::uint8_t(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
    // Unpadded base64 is refused because the length must be a multiple of 4; empty text gives an
    // empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> v{};
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' counts as padding only in the last group at positions 2 and 3; "ab=c" fails at
            // 'c' because padding came first.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v[k] = 0;
                continue;
            }
            if (pad > 0) return std::nullopt;  // data after padding
            v[k] = valueOf(c);
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(w >> 16));
        // One '=' drops the group's third byte, two drop the second and third.
        if (pad < 2) out.push_back(static_cast<char>((w >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(w & 0xff));
    }
    return out;
}

// Only control bytes are refused; bytes from 0x80 pass, so multi-byte UTF-8 names are allowed, and
// kMaxName counts bytes, not characters.
bool validName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Lines are appended to `lines` without clearing it. On false, lines already taken stay appended
// and `buffer` is left unerased.
bool takeLines(std::string& buffer, std::vector<std::string>& lines) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = buffer.find('\n', start);
        if (end == std::string::npos) break;
        // A line of exactly kMaxLine bytes passes; a '\r' before the '\n' stays part of the line.
        if (end - start > kMaxLine) return false;
        lines.emplace_back(buffer, start, end - start);
        start = end + 1;
    }
    buffer.erase(0, start);
    return buffer.size() <= kMaxLine;
}

}  // namespace net
