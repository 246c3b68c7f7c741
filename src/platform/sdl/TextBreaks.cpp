/*
 * Asks ICU's line or character break iterator for the UTF-8 byte offsets where a break may fall.
 * The text is handed to ICU as UTF-8 through UText. Empty text, and any ICU failure, gives an
 * empty list, which callers treat as "no segmentation".
 */
#include "platform/sdl/TextBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace platform::sdl {

std::vector<std::size_t> textBreaks(const std::string& text, BreakKind kind) {
    std::vector<std::size_t> out;
    if (text.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    // Over UTF-8 text, ICU's offsets are byte offsets.
    std::unique_ptr<UText, decltype(&utext_close)> ut(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
        ubrk_open(kind == BreakKind::Line ? UBRK_LINE : UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_FAILURE(status) || !ut || !it) return {};
    ubrk_setUText(it.get(), ut.get(), &status);
    if (U_FAILURE(status)) return {};
    // Starting with ubrk_following(0) leaves offset 0 out; the size check drops any offset past
    // the text.
    for (int32_t b = ubrk_following(it.get(), 0); b != UBRK_DONE; b = ubrk_next(it.get()))
        if (b > 0 && static_cast<std::size_t>(b) <= text.size()) out.push_back(static_cast<std::size_t>(b));
    // Ensures the end of the text is always the last offset, whether or not ICU reported it.
    if (out.empty() || out.back() != text.size()) out.push_back(text.size());
    return out;
}

}  // namespace platform::sdl
