// Where an alias may hold the zero-width joiner, VARIATION SELECTOR-16 (U+FE0F), the keycap
// and the tag characters: inside an emoji sequence as Unicode defines them (UTS #51), which the
// game draws as one picture. A keycap is a digit, # or * with U+FE0F and U+20E3 ("1️⃣"); an
// emoji with U+FE0F asks for its picture ("❤️"); pictographs joined by joiners make one
// ("👩‍💻", "🏳️‍🌈"); the black flag with tags and the cancel tag is a region's flag ("🏴󠁧󠁢󠁳󠁣󠁴󠁿").

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "net/AliasUnicode.h"

namespace net::detail {

namespace {

constexpr UChar32 kJoiner = 0x200D;
constexpr UChar32 kPresentation = 0xFE0F;
constexpr UChar32 kKeycap = 0x20E3;
constexpr UChar32 kBlackFlag = 0x1F3F4;
constexpr UChar32 kCancelTag = 0xE007F;

bool emoji(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EMOJI); }
bool pictograph(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC); }
bool modifier(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER); }
bool keycapBase(UChar32 c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }
bool tagSpec(UChar32 c) { return c >= 0xE0020 && c < kCancelTag; }

// Reads the emoji sequences of a text and marks the characters that stand in them.
class Reader {
public:
    Reader(const std::vector<UChar32>& points, bool open)
        : p_(points), open_(open), parts_(points.size(), false) {}

    std::vector<bool> read() {
        for (std::size_t i = 0; i < p_.size();) i = emoji(p_[i]) ? sequence(i) : i + 1;
        return std::move(parts_);
    }

private:
    // Elements joined by joiners from `i`, each a pictograph on both sides of its joiner; the
    // end of the last.
    std::size_t sequence(std::size_t i) {
        std::size_t end = element(i);
        while (end < p_.size() && p_[end] == kJoiner && pictograph(lastBase_)) {
            if (end + 1 < p_.size() && pictograph(p_[end + 1])) {
                parts_[end] = true;
                end = element(end + 1);
            } else {
                parts_[end] = open_ && end + 1 == p_.size();  // the next element is still to come
                break;
            }
        }
        return end;
    }

    // One emoji from `i` with what may follow it: a skin tone, U+FE0F (and a keycap after a
    // keycap's base), or the tags of a region's flag; its end.
    std::size_t element(std::size_t i) {
        const UChar32 base = p_[i];
        std::size_t k = i + 1;
        if (k < p_.size() && modifier(p_[k])) {
            ++k;
        } else if (k < p_.size() && p_[k] == kPresentation) {
            parts_[k++] = true;
            if (k < p_.size() && p_[k] == kKeycap && keycapBase(base)) parts_[k++] = true;
        } else if (base == kBlackFlag) {
            k = tags(k);
        }
        lastBase_ = base;
        return k;
    }

    // The tags from `k` up to and with the cancel tag, or to the end of a text still being
    // typed; past them, or `k` when they are no region's tags.
    std::size_t tags(std::size_t k) {
        std::size_t end = k;
        while (end < p_.size() && tagSpec(p_[end])) ++end;
        const bool closed = end > k && end < p_.size() && p_[end] == kCancelTag;
        const bool typing = open_ && end == p_.size();
        if (!closed && !typing) return k;
        if (closed) ++end;
        for (std::size_t t = k; t < end; ++t) parts_[t] = true;
        return end;
    }

    const std::vector<UChar32>& p_;
    const bool open_;
    std::vector<bool> parts_;
    UChar32 lastBase_ = 0;  // of the element read last
};

}  // namespace

std::vector<UChar32> codePointsOf(std::string_view text) {
    std::vector<UChar32> points;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        points.push_back(c);
    }
    return points;
}

std::vector<bool> emojiSequenceParts(const std::vector<UChar32>& points, bool open) {
    return Reader(points, open).read();
}

}  // namespace net::detail
