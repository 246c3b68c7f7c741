// The key under which two aliases count as one.

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <utility>

#include "net/Alias.h"
#include "net/AliasUnicode.h"
#include "net/Protocol.h"

namespace net {

namespace {

// Look-alikes of capital Latin letters that the confusable data leaves apart: the small
// capitals, the inverted exclamation mark read as an i, and the Cherokee letter drawn as a
// capital I.
constexpr std::pair<UChar32, char16_t> kLookAlikes[] = {
    {0x1D00, u'A'}, {0x0299, u'B'}, {0x1D04, u'C'}, {0x1D05, u'D'}, {0x1D07, u'E'}, {0xA730, u'F'},
    {0x0262, u'G'}, {0x029C, u'H'}, {0x026A, u'I'}, {0x1D0A, u'J'}, {0x1D0B, u'K'}, {0x029F, u'L'},
    {0x1D0D, u'M'}, {0x0274, u'N'}, {0x1D0F, u'O'}, {0x1D18, u'P'}, {0xA7AF, u'Q'}, {0x0280, u'R'},
    {0xA731, u'S'}, {0x1D1B, u'T'}, {0x1D1C, u'U'}, {0x1D20, u'V'}, {0x1D21, u'W'}, {0x028F, u'Y'},
    {0x1D22, u'Z'}, {0x00A1, u'I'}, {0x13C6, u'I'},
};
// Folding and reducing settle in one or two rounds; this bounds them whatever the data.
constexpr int kMaxRounds = 4;

icu::UnicodeString lookAlikesReplaced(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        UChar32 replaced = c;
        for (const auto& [from, to] : kLookAlikes) {
            if (c == from) replaced = to;
        }
        out.append(replaced);
    }
    return out;
}

icu::UnicodeString skeleton(const icu::UnicodeString& text, UErrorCode& status) {
    icu::UnicodeString out;
    if (U_SUCCESS(status)) uspoof_getSkeletonUnicodeString(detail::aliasChecker(), 0, text, out, &status);
    return out;
}

// Marks under or through a letter (a dot or comma below, a cedilla, an ogonek, an overlay) are
// hardly seen at a name's size: "Alicẹ" reads as "Alice". The key, decomposed, goes without
// them; marks above a letter, and the marks of scripts that write them inside, stay.
icu::UnicodeString marksBelowDropped(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        const std::uint8_t place = u_getCombiningClass(c);
        const bool below = place == 1 || place == 202 || place == 218 || place == 220 || place == 222;
        if (!below) out.append(c);
    }
    return out;
}

// Runs of white space become one space; none is left at either end.
icu::UnicodeString spacesCollapsed(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    bool space = false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (u_isUWhiteSpace(c)) {
            space = true;
            continue;
        }
        if (space && !out.isEmpty()) out.append(u' ');
        space = false;
        out.append(c);
    }
    return out;
}

}  // namespace

std::optional<std::string> aliasKey(std::string_view alias) {
    if (!validUtf8(alias)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || fold == nullptr || detail::aliasChecker() == nullptr) return std::nullopt;
    // Capitals first: a capital look-alike of any script ("ΑΝΝΑ", "РАУРАӀ") then meets its
    // Latin letter, and every case of one letter meets the others ("TIM", "Tim": a capital I
    // reduces to l, so a small i, set in capitals first, does too).
    icu::UnicodeString key = lookAlikesReplaced(fold->normalize(detail::unicodeOf(alias), status));
    key.toUpper(icu::Locale::getRoot());
    key = skeleton(key, status);
    // Then small look-alikes ("rn" for m, Cyrillic "р" for p), until nothing changes.
    for (int round = 0; round < kMaxRounds && U_SUCCESS(status); ++round) {
        icu::UnicodeString next = skeleton(fold->normalize(key, status), status);
        if (next == key) break;
        key = std::move(next);
    }
    key = spacesCollapsed(marksBelowDropped(key));
    if (U_FAILURE(status) || key.isEmpty()) return std::nullopt;
    std::string out;
    key.toUTF8String(out);
    return out;
}

std::string aliasKeyVersion() {
    UVersionInfo icu, unicodeData;
    char icuText[U_MAX_VERSION_STRING_LENGTH], unicodeText[U_MAX_VERSION_STRING_LENGTH];
    u_getVersion(icu);
    u_getUnicodeVersion(unicodeData);
    u_versionToString(icu, icuText);
    u_versionToString(unicodeData, unicodeText);
    return std::string("fold-capitals-skeleton-settled, marks below dropped, spaces collapsed; ICU ") + icuText + "; Unicode " +
           unicodeText;
}

}  // namespace net
