/*
 * Converts UTF-8 text to UTF-16 so ICU can classify and reorder it, and converts the results back
 * to UTF-8. Each analysis takes the paragraph direction from the first strong character.
 * visualRuns and visualOrder both analyse the text this way: the first returns direction runs in
 * left-to-right order, and the second returns the whole line reordered. hasRightToLeft is a cheap
 * byte scan before any ICU work, and readsRightToLeft and plainWhereLeftToRight rely on it. On bad
 * input every function returns the text unchanged or as left to right.
 */
#include "platform/sdl/Bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>

#include "platform/core/NameRun.h"
#include "platform/sdl/Utf8.h"

namespace platform::sdl {

namespace {

// Two ICU passes: the first, with no buffer, only measures and reports a buffer overflow, which
// counts as success here; the second fills a string of exactly that length. ok turns false on
// invalid UTF-8 so that callers fall back.
std::u16string toUtf16(const std::string& utf8, bool& ok) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return ok = false, std::u16string();
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    ok = U_SUCCESS(status);
    return out;
}

// The same two-pass conversion in the other direction; any failure yields an empty string, so that
// run draws nothing.
std::string toUtf8(const char16_t* text, int32_t length) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t size = 0;
    u_strToUTF8(nullptr, 0, &size, text, length, &status);
    std::string out(static_cast<std::size_t>(size), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), size, nullptr, text, length, &status);
    return U_SUCCESS(status) ? out : std::string();
}

// Lets the analysis be closed on every return path of its callers.
struct BidiDeleter {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};
using Bidi = std::unique_ptr<UBiDi, BidiDeleter>;

// The line analysed with the paragraph direction taken from its first strong character that
// stands outside an isolated run (a name between U+2068 and U+2069 has its own).
Bidi analyse(const std::u16string& text) {
    // UBIDI_DEFAULT_LTR below makes ICU take the paragraph level from the first strong character,
    // left to right when there is none; nullptr on any failure.
    UErrorCode status = U_ZERO_ERROR;
    Bidi bidi(ubidi_openSized(static_cast<int32_t>(text.size()), 0, &status));
    if (U_FAILURE(status)) return nullptr;
    ubidi_setPara(bidi.get(), text.data(), static_cast<int32_t>(text.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    return U_SUCCESS(status) ? std::move(bidi) : nullptr;
}

}  // namespace

// decodeUtf8 advances i past one code point; that code point's bytes, from..i, are copied unless
// it is a direction control.
std::string withoutDirectionControls(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t from = i;
        if (!isDirectionControl(decodeUtf8(utf8, i))) out.append(utf8, from, i - from);
    }
    return out;
}

std::string plainWhereLeftToRight(const std::string& utf8) {
    return hasRightToLeft(utf8) ? utf8 : withoutDirectionControls(utf8);
}

bool hasRightToLeft(const std::string& utf8) {
    // Every right-to-left script lies at or above U+0590, which UTF-8 starts with 0xD6.
    bool any = false;
    // Pure ASCII or low Latin text returns here without any conversion.
    for (unsigned char c : utf8) any = any || c >= 0xD6;
    if (!any) return false;
    bool ok = false;
    const std::u16string text = toUtf16(utf8, ok);
    // Checks the bidi class of each code point; invalid UTF-8 leaves ok false and so answers
    // false.
    for (int32_t i = 0; ok && i < static_cast<int32_t>(text.size());) {
        UChar32 cp;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), cp);
        switch (u_charDirection(cp)) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_RIGHT_TO_LEFT_ISOLATE: return true;
        default: break;
        }
    }
    return false;
}

// An odd paragraph level means right to left: a line that starts with a Hebrew letter gets level
// 1.
bool readsRightToLeft(const std::string& utf8) {
    if (!hasRightToLeft(utf8)) return false;
    bool ok = false;
    const std::u16string text = toUtf16(utf8, ok);
    Bidi bidi = ok && !text.empty() ? analyse(text) : nullptr;
    return bidi && (ubidi_getParaLevel(bidi.get()) & 1) == 1;
}

std::vector<DirectionalRun> visualRuns(const std::string& utf8) {
    bool ok = false;
    const std::u16string text = toUtf16(utf8, ok);
    Bidi bidi = ok && !text.empty() ? analyse(text) : nullptr;
    // No analysis (empty or invalid text): no runs for empty text, else the whole text as one
    // left-to-right run.
    if (!bidi) return utf8.empty() ? std::vector<DirectionalRun>{} : std::vector<DirectionalRun>{{utf8, false}};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = ubidi_countRuns(bidi.get(), &status);
    if (U_FAILURE(status)) return {{utf8, false}};
    std::vector<DirectionalRun> runs;
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = 0, length = 0;
        // Runs are indexed left to right as shown; start and length count UTF-16 units.
        const UBiDiDirection d = ubidi_getVisualRun(bidi.get(), i, &start, &length);
        // The direction controls have done their work: what is drawn is the rest. A name's
        // run that reads as the words around it is set with them, as if it stood alone.
        std::string shown = withoutDirectionControls(toUtf8(text.data() + start, length));
        const bool rightToLeft = d == UBIDI_RTL;
        if (shown.empty()) continue;
        // Merging: LTR "abc", a run that is only controls, then LTR "def" gives one run "abcdef",
        // because the empty run is skipped. Right-to-left runs are never joined.
        if (!rightToLeft && !runs.empty() && !runs.back().rightToLeft) {
            runs.back().text += shown;
        } else {
            runs.push_back({std::move(shown), rightToLeft});
        }
    }
    return runs;
}

std::string visualOrder(const std::string& utf8) {
    bool ok = false;
    const std::u16string text = toUtf16(utf8, ok);
    Bidi bidi = ok && !text.empty() ? analyse(text) : nullptr;
    if (!bidi) return utf8;
    UErrorCode status = U_ZERO_ERROR;
    // Twice the input plus one unit leaves room for whatever the reordering writes.
    std::u16string out(text.size() * 2 + 1, u'\0');
    const int32_t length = ubidi_writeReordered(bidi.get(), out.data(), static_cast<int32_t>(out.size()),
                                                UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    // length is the number of units written; on failure the text comes back in logical order.
    return U_SUCCESS(status) ? toUtf8(out.data(), length) : utf8;
}

}  // namespace platform::sdl
