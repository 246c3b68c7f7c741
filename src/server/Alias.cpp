/*
 * Rejects aliases the protocol refuses, then folds the rest with ICU's NFKC case-fold normalizer
 * and trims them, so aliases that differ only in case or width share one key.
 */
#include "server/Alias.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "net/Protocol.h"
#include "net/Wire.h"

namespace server {

std::optional<std::string> aliasKey(std::string_view alias) {
    if (!net::validName(alias) || !net::validUtf8(alias)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || fold == nullptr) return std::nullopt;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(alias.data(), static_cast<int32_t>(alias.size())));
    icu::UnicodeString folded = fold->normalize(text, status);
    if (U_FAILURE(status)) return std::nullopt;
    // Trimming after folding also drops compatibility spaces, such as full-width ones, that
    // folding turns into plain spaces.
    folded.trim();
    if (folded.isEmpty()) return std::nullopt;
    std::string key;
    folded.toUTF8String(key);
    return key;
}

}  // namespace server
