#include "net/Alias.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>

#include "net/AliasUnicode.h"
#include "net/Protocol.h"
#include "net/Wire.h"

namespace net {

namespace {

// The sentence of each problem, in the order of AliasProblem. The game recognises a refusal
// by its sentence, so a sentence, once sent, keeps its wording.
constexpr std::array<const char*, kAliasProblems> kTexts{
    "An alias needs at least one character",
    "An alias is too long",
    "An alias must be valid UTF-8 text",
    "An alias cannot hold line breaks",
    "An alias cannot hold text-direction controls",
    "An alias cannot hold control characters",
    "An alias cannot hold invisible characters",
    "An alias cannot hold formatting characters",
    "An alias cannot hold unassigned or private-use characters",
    "A combining mark must follow a letter",
    "An alias cannot pile so many marks on one character",
    "An alias needs a visible letter, digit or sign",
    "An alias cannot mix look-alike scripts (such as Latin and Cyrillic)",
    "An alias cannot mix digits of different scripts",
    "An alias cannot repeat a mark on one character",
    "An alias cannot put a dot mark on a dotted letter",
    "An alias cannot put a loose mark or a mark of another script on a letter",
    "An alias cannot hold rare, historic or technical letters",
    "An alias can mix Latin letters only with Chinese, Japanese or Korean ones",
    "This alias cannot be checked now",
};

bool lineBreak(UChar32 c) {
    const auto lb = u_getIntPropertyValue(c, UCHAR_LINE_BREAK);
    return lb == U_LB_MANDATORY_BREAK || lb == U_LB_CARRIAGE_RETURN || lb == U_LB_LINE_FEED ||
           lb == U_LB_NEXT_LINE;
}
bool bidiControl(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL); }
bool control(UChar32 c) { return u_charType(c) == U_CONTROL_CHAR; }
// Default-ignorable characters draw nothing (zero-width spaces, fillers, variation
// selectors); the blank Braille pattern draws only space yet is no white space.
bool invisible(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800;
}
// The other format characters shape the text around them (annotations, number signs,
// hieroglyph joiners) rather than stand for a letter.
bool format(UChar32 c) { return u_charType(c) == U_FORMAT_CHAR; }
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
    AliasProblem why;
};
constexpr CharacterRule kCharacterRules[] = {
    {lineBreak, AliasProblem::LineBreak},   {bidiControl, AliasProblem::DirectionControl},
    {control, AliasProblem::Control},       {invisible, AliasProblem::Invisible},
    {format, AliasProblem::Format},         {unassigned, AliasProblem::Unassigned},
};

// Why no alias may hold `c`, invalid UTF-8 (negative) included. A joiner is judged where it
// stands (joinersInPlace), as is a character that stands in an emoji sequence (`inEmoji`).
std::optional<AliasProblem> characterProblem(UChar32 c, bool inEmoji) {
    if (c < 0) return AliasProblem::NotUtf8;
    if (inEmoji || detail::joiner(c)) return std::nullopt;
    for (const auto& rule : kCharacterRules) {
        if (rule.matches(c)) return rule.why;
    }
    return std::nullopt;
}

// `points` as UTF-8, without those marked in `left`.
std::string without(const std::vector<UChar32>& points, const std::vector<bool>& left) {
    icu::UnicodeString kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!left[i]) kept.append(points[i]);
    }
    std::string out;
    return kept.toUTF8String(out);
}

// What the spoof checker finds, and why each is refused.
struct SpoofRule {
    int32_t check;
    AliasProblem why;
};
constexpr SpoofRule kSpoofRules[] = {
    {USPOOF_RESTRICTION_LEVEL, AliasProblem::MixedScripts},
    {USPOOF_MIXED_NUMBERS, AliasProblem::MixedDigits},
    {USPOOF_INVISIBLE, AliasProblem::RepeatedMark},
    {USPOOF_HIDDEN_OVERLAY, AliasProblem::DotOnDottedLetter},
};

// Calls `each(c)` for every code point of valid UTF-8 `text`; stops at the first answer.
template <typename Each>
std::optional<AliasProblem> forEachCodePoint(std::string_view text, Each each) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (auto why = each(c)) return why;
    }
    return std::nullopt;
}

// `text` (valid UTF-8) in its composed form (NFC): the form every rule judges, so that a
// letter typed with a separate mark ("I" and a dot above) is the letter it makes ("İ").
std::optional<std::string> composed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) return std::nullopt;
    std::string out;
    nfc->normalize(detail::unicodeOf(text), status).toUTF8String(out);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

// The rules on marks and on the name as a whole.
std::optional<AliasProblem> shapeProblem(std::string_view alias) {
    bool visible = false;
    int marks = 0;
    bool afterBase = false;  // a mark has a letter, digit or sign to sit on
    auto why = forEachCodePoint(alias, [&](UChar32 c) -> std::optional<AliasProblem> {
        if (mark(c)) {
            if (!afterBase) return AliasProblem::StrayMark;
            if (++marks > kMaxMarks) return AliasProblem::PiledMarks;
            return std::nullopt;
        }
        marks = 0;
        afterBase = !u_isUWhiteSpace(c);
        visible = visible || afterBase;
        return std::nullopt;
    });
    if (why) return why;
    if (!visible) return AliasProblem::NothingVisible;
    return std::nullopt;
}

// A mark stands only where the script of its letter writes it: as part of an accented letter
// (so "René" typed with a separate accent is "René"), or as a mark of that script (Devanagari
// vowel signs, Arabic vowel marks). Lines, overlays, enclosing circles and marks of another
// script are refused: they make a taken alias look new.
std::optional<AliasProblem> foreignMark(std::string_view composed) {
    UScriptCode base = USCRIPT_COMMON;
    return forEachCodePoint(composed, [&](UChar32 c) -> std::optional<AliasProblem> {
        if (!mark(c)) {
            UErrorCode error = U_ZERO_ERROR;
            base = uscript_getScript(c, &error);
            return std::nullopt;
        }
        if (base == USCRIPT_COMMON || base == USCRIPT_INHERITED || !uscript_hasScript(c, base)) {
            return AliasProblem::ForeignMark;
        }
        return std::nullopt;
    });
}

// Letters, marks and digits (what identifiers are made of) of the name's NFKC form that
// Unicode recommends for identifiers (TS #39 identifier status): none of scripts in limited
// use, nor technical, obsolete or uncommon ones ("Alicᥱ" with a Tai Le letter, "Kꬰte").
// Symbols, punctuation and emoji are left to the other rules; width and compatibility forms
// ("Ｂｏｂ") meet their letters in the keys.
std::optional<AliasProblem> rareLetter(std::string_view alias) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    const icu::UnicodeSet* recommended = uspoof_getRecommendedUnicodeSet(&status);
    const icu::UnicodeSet* inclusion = uspoof_getInclusionUnicodeSet(&status);
    if (U_FAILURE(status) || nfkc == nullptr) return AliasProblem::Unchecked;
    std::string compatible;
    nfkc->normalize(detail::unicodeOf(alias), status).toUTF8String(compatible);
    if (U_FAILURE(status)) return AliasProblem::Unchecked;
    return forEachCodePoint(compatible, [&](UChar32 c) -> std::optional<AliasProblem> {
        const bool rare = u_hasBinaryProperty(c, UCHAR_XID_CONTINUE) && !recommended->contains(c) &&
                          !inclusion->contains(c);
        return rare ? std::optional(AliasProblem::RareLetter) : std::nullopt;
    });
}

// Beyond highly restrictive: a name past moderately restrictive mixes scripts the way
// look-alikes are made; one at moderately restrictive writes Latin with a script that no
// language writes beside it, which is said only when nothing else is wrong.
std::optional<AliasProblem> spoofProblem(std::string_view alias) {
    const USpoofChecker* sc = detail::aliasChecker();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USpoofCheckResult, decltype(&uspoof_closeCheckResult)> result(
        uspoof_openCheckResult(&status), uspoof_closeCheckResult);
    const int32_t found =
        sc ? uspoof_check2UTF8(sc, alias.data(), static_cast<int32_t>(alias.size()), result.get(), &status) : 0;
    if (!sc || U_FAILURE(status)) return AliasProblem::Unchecked;
    bool latinWithOther = false;
    for (const auto& rule : kSpoofRules) {
        if (!(found & rule.check)) continue;
        if (rule.check == USPOOF_RESTRICTION_LEVEL &&
            uspoof_getCheckResultRestrictionLevel(result.get(), &status) <= USPOOF_MODERATELY_RESTRICTIVE) {
            latinWithOther = true;
            continue;
        }
        return rule.why;
    }
    return latinWithOther ? std::optional(AliasProblem::LatinWithOther) : std::nullopt;
}

using Checker = std::unique_ptr<USpoofChecker, decltype(&uspoof_close)>;

}  // namespace

namespace detail {

// Highly restrictive: one script, or Latin with the scripts of Chinese, Japanese or Korean
// (so "Аlice" with a Cyrillic А and "Admiռ" with an Armenian ռ are refused, "Ana 日本" is not).
const USpoofChecker* aliasChecker() {
    static const Checker instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        Checker sc(uspoof_open(&status), uspoof_close);
        int32_t checks = 0;
        for (const auto& rule : kSpoofRules) checks |= rule.check;
        uspoof_setChecks(sc.get(), checks, &status);
        uspoof_setRestrictionLevel(sc.get(), USPOOF_HIGHLY_RESTRICTIVE);
        if (U_FAILURE(status)) sc.reset();
        return sc;
    }();
    return instance.get();
}

icu::UnicodeString unicodeOf(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace detail

const char* aliasProblemText(AliasProblem problem) {
    const auto i = static_cast<std::size_t>(problem);
    return i < kTexts.size() ? kTexts[i] : kTexts.back();
}

std::optional<AliasProblem> aliasProblemOf(std::string_view text) {
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (text == kTexts[i]) return static_cast<AliasProblem>(i);
    }
    return std::nullopt;
}

std::optional<AliasProblem> aliasCharactersProblem(std::string_view text) {
    if (!validUtf8(text)) return AliasProblem::NotUtf8;
    const auto points = detail::codePointsOf(text);
    const auto emoji = detail::emojiSequenceParts(points, false);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (auto why = characterProblem(points[i], emoji[i])) return why;
    }
    return std::nullopt;
}

std::vector<RefusedCharacter> typedCharactersRefused(std::string_view text, std::size_t from) {
    const auto points = detail::codePointsOf(text);
    const auto emoji = detail::emojiSequenceParts(points, true);
    std::vector<RefusedCharacter> refused;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::size_t k = 0;
    for (int32_t i = 0; i < length; ++k) {
        const auto at = static_cast<std::size_t>(i);
        U8_FWD_1(s, i, length);
        if (at < from) continue;
        if (auto why = characterProblem(points[k], emoji[k])) {
            refused.push_back({at, static_cast<std::size_t>(i) - at, *why});
        }
    }
    return refused;
}

std::optional<AliasProblem> aliasProblem(std::string_view alias) {
    // Its length bounds the text as sent and stored; the rules judge what it reads as.
    if (alias.empty()) return AliasProblem::Empty;
    if (alias.size() > kMaxName) return AliasProblem::TooLong;
    if (!validUtf8(alias)) return AliasProblem::NotUtf8;
    const auto text = composed(alias);
    if (!text) return AliasProblem::Unchecked;
    if (auto why = aliasCharactersProblem(*text)) return why;
    const auto points = detail::codePointsOf(*text);
    const auto emoji = detail::emojiSequenceParts(points, false);
    if (!detail::joinersInPlace(points, emoji)) return AliasProblem::Invisible;
    // What holds an emoji sequence together is judged: the other rules read the name without it
    // (a keycap is its digit, a region's flag its black flag).
    const std::string bare = without(points, emoji);
    if (auto why = shapeProblem(bare)) return why;
    const auto spoof = spoofProblem(bare);
    if (spoof && spoof != AliasProblem::LatinWithOther) return spoof;
    // A loose mark or a rare letter says more than the script it comes with.
    if (auto why = foreignMark(bare)) return why;
    if (auto why = rareLetter(bare)) return why;
    return spoof;
}

}  // namespace net
