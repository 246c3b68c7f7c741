#include "net/Alias.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <memory>

#include "net/Protocol.h"
#include "net/Wire.h"

namespace net {

namespace {

bool lineBreak(UChar32 c) {
    const auto lb = u_getIntPropertyValue(c, UCHAR_LINE_BREAK);
    return lb == U_LB_MANDATORY_BREAK || lb == U_LB_CARRIAGE_RETURN || lb == U_LB_LINE_FEED ||
           lb == U_LB_NEXT_LINE;
}
bool bidiControl(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL); }
bool control(UChar32 c) { return u_charType(c) == U_CONTROL_CHAR; }
// Default-ignorable characters draw nothing (zero-width joiners, fillers, variation
// selectors); the blank Braille pattern draws only space yet is no white space.
bool invisible(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800;
}
bool unassigned(UChar32 c) {
    const auto type = u_charType(c);
    return type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE ||
           u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
}
bool mark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// First matching rule gives the reason (line breaks and text-direction controls are also
// controls or invisible, and are named for what they do).
struct CharacterRule {
    bool (*matches)(UChar32);
    const char* why;
};
constexpr CharacterRule kCharacterRules[] = {
    {lineBreak, "An alias cannot hold line breaks"},
    {bidiControl, "An alias cannot hold text-direction controls"},
    {control, "An alias cannot hold control characters"},
    {invisible, "An alias cannot hold invisible characters"},
    {unassigned, "An alias cannot hold unassigned or private-use characters"},
};

// What the spoof checker finds, and why each is refused.
struct SpoofRule {
    int32_t check;
    const char* why;
};
constexpr SpoofRule kSpoofRules[] = {
    {USPOOF_RESTRICTION_LEVEL, "An alias cannot mix look-alike scripts (such as Latin and Cyrillic)"},
    {USPOOF_MIXED_NUMBERS, "An alias cannot mix digits of different scripts"},
    {USPOOF_INVISIBLE, "An alias cannot repeat a mark on one character"},
    {USPOOF_HIDDEN_OVERLAY, "An alias cannot put a dot mark on a dotted letter"},
};

using Checker = std::unique_ptr<USpoofChecker, decltype(&uspoof_close)>;

// One checker for the process: configured once, then only read (which ICU allows from any
// thread). Moderately restrictive: one script, or Latin with one other script that is not
// Cyrillic, Greek or Cherokee (so "Аlice" with a Cyrillic А is refused, "Ana 日本" is not).
const USpoofChecker* checker() {
    static const Checker instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        Checker sc(uspoof_open(&status), uspoof_close);
        int32_t checks = 0;
        for (const auto& rule : kSpoofRules) checks |= rule.check;
        uspoof_setChecks(sc.get(), checks, &status);
        uspoof_setRestrictionLevel(sc.get(), USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(status)) sc.reset();
        return sc;
    }();
    return instance.get();
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The rules on marks and on the name as a whole.
std::optional<std::string> shapeProblem(std::string_view alias) {
    const auto* s = reinterpret_cast<const uint8_t*>(alias.data());
    const auto length = static_cast<int32_t>(alias.size());
    bool visible = false;
    int marks = 0;
    bool afterBase = false;  // a mark has a letter, digit or sign to sit on
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (mark(c)) {
            if (!afterBase) return "A combining mark must follow a letter";
            if (++marks > kMaxMarks) return "An alias cannot pile so many marks on one character";
            continue;
        }
        marks = 0;
        afterBase = !u_isUWhiteSpace(c);
        visible = visible || afterBase;
    }
    if (!visible) return "An alias needs a visible letter, digit or sign";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> aliasCharactersProblem(std::string_view text) {
    if (!validUtf8(text)) return "An alias must be valid UTF-8 text";
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        for (const auto& rule : kCharacterRules) {
            if (rule.matches(c)) return rule.why;
        }
    }
    return std::nullopt;
}

std::optional<std::string> aliasProblem(std::string_view alias) {
    if (alias.empty()) return "An alias needs at least one character";
    if (alias.size() > kMaxName) return "An alias is too long";
    if (auto why = aliasCharactersProblem(alias)) return why;
    if (auto why = shapeProblem(alias)) return why;
    const USpoofChecker* sc = checker();
    UErrorCode status = U_ZERO_ERROR;
    const int32_t found = sc ? uspoof_check2UTF8(sc, alias.data(), static_cast<int32_t>(alias.size()),
                                                 nullptr, &status)
                             : 0;
    if (!sc || U_FAILURE(status)) return "This alias cannot be checked now";
    for (const auto& rule : kSpoofRules) {
        if (found & rule.check) return rule.why;
    }
    return std::nullopt;
}

std::optional<std::string> aliasKey(std::string_view alias) {
    if (!validUtf8(alias)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const USpoofChecker* sc = checker();
    if (U_FAILURE(status) || fold == nullptr || sc == nullptr) return std::nullopt;
    // The skeleton first (capital look-alikes such as Greek "ΑΝΑ" meet Latin "ANA"), then the
    // fold, then the skeleton of what folding made (small look-alikes such as "аnа").
    icu::UnicodeString skeleton, key;
    uspoof_getSkeletonUnicodeString(sc, 0, unicode(alias), skeleton, &status);
    const icu::UnicodeString folded = U_SUCCESS(status) ? fold->normalize(skeleton, status) : skeleton;
    if (U_SUCCESS(status)) uspoof_getSkeletonUnicodeString(sc, 0, folded, key, &status);
    key.trim();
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
    return std::string("skeleton-fold-skeleton; ICU ") + icuText + "; Unicode " + unicodeText;
}

}  // namespace net
