// The keys under which two aliases count as one.

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "net/Alias.h"
#include "net/AliasUnicode.h"
#include "net/Protocol.h"

namespace net {

namespace {

// Look-alikes of Latin letters that the confusable data leaves apart or reads otherwise: the
// small capitals, the inverted exclamation mark read as an i, the Cherokee letter drawn as a
// capital I, and the Cyrillic small palochka, drawn as an l yet read as an i by the data.
constexpr std::pair<UChar32, char16_t> kLookAlikes[] = {
    {0x1D00, u'A'}, {0x0299, u'B'}, {0x1D04, u'C'}, {0x1D05, u'D'}, {0x1D07, u'E'}, {0xA730, u'F'},
    {0x0262, u'G'}, {0x029C, u'H'}, {0x026A, u'I'}, {0x1D0A, u'J'}, {0x1D0B, u'K'}, {0x029F, u'L'},
    {0x1D0D, u'M'}, {0x0274, u'N'}, {0x1D0F, u'O'}, {0x1D18, u'P'}, {0xA7AF, u'Q'}, {0x0280, u'R'},
    {0xA731, u'S'}, {0x1D1B, u'T'}, {0x1D1C, u'U'}, {0x1D20, u'V'}, {0x1D21, u'W'}, {0x028F, u'Y'},
    {0x1D22, u'Z'}, {0x00A1, u'I'}, {0x13C6, u'I'}, {0x04CF, u'l'},
};
// Each key begins with its kind: keys of one kind meet only keys of that kind.
constexpr const char* kCaseKey = "case:";
constexpr const char* kLookKey = "look:";

// Drawn or not, U+FE0F and the tags of a region's flag make no other name: a player without
// the picture sees the emoji, or the black flag, alone.
bool pictureOnly(UChar32 c) { return c == 0xFE0F || (c >= 0xE0020 && c <= 0xE007F); }

// The look-alikes above read as their letters, and the joiners go: they change how letters
// join, not which letters a name holds; so do the characters that only ask for a picture.
icu::UnicodeString lookAlikesReplaced(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (detail::joiner(c) || pictureOnly(c)) continue;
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

std::optional<std::vector<std::string>> aliasKeys(std::string_view alias) {
    if (!validUtf8(alias)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfkc || !fold || !nfd || !detail::aliasChecker()) return std::nullopt;
    const icu::UnicodeString written = lookAlikesReplaced(nfkc->normalize(detail::unicodeOf(alias), status));
    icu::UnicodeString capitals = written;
    capitals.toUpper(icu::Locale::getRoot());
    // Case folded, every case of a letter meets the others ("ALICE", "Alice"). The skeletons
    // are taken before any folding, so that letters alike only in one case stay apart: a
    // capital I is an l ("AIice", "Alice"), a small i is not ("Maria", "Marla"). Skeletons
    // meet skeletons, of the name as written or in capitals: the capitals of other scripts
    // meet the Latin ones ("ΚΑΤΕ", "Kate"). A case fold meets only case folds, or the small l
    // of "lana" would make "Iana" (capital I) one with "Lana".
    const std::pair<const char*, icu::UnicodeString> forms[] = {
        {kCaseKey, nfd->normalize(fold->normalize(written, status), status)},
        {kLookKey, skeleton(written, status)},
        {kLookKey, skeleton(capitals, status)}};
    std::vector<std::string> keys;
    for (const auto& [kind, form] : forms) {
        const icu::UnicodeString key = spacesCollapsed(marksBelowDropped(form));
        if (U_FAILURE(status) || key.isEmpty()) return std::nullopt;
        key.toUTF8String(keys.emplace_back(kind));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string aliasKeyVersion() {
    UVersionInfo icu, unicodeData;
    char icuText[U_MAX_VERSION_STRING_LENGTH], unicodeText[U_MAX_VERSION_STRING_LENGTH];
    u_getVersion(icu);
    u_getUnicodeVersion(unicodeData);
    u_versionToString(icu, icuText);
    u_versionToString(unicodeData, unicodeText);
    return std::string("case: fold; look: skeleton as written, skeleton in capitals; joiners, emoji selectors and tags, marks below dropped, spaces collapsed; ICU ") + icuText + "; Unicode " +
           unicodeText;
}

}  // namespace net
