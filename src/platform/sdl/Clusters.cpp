/*
 * Splits text into grapheme clusters and prepares them for drawing. The cluster ends come from the
 * shared break iterator, with a code-point fallback. composedClusters rewrites each
 * multi-code-point cluster in NFC. smallCapitalCluster upper-cases a lower-case Latin letter while
 * keeping its marks. Both go through the same NFC helper, which returns its input unchanged
 * whenever ICU fails.
 */
#include "platform/sdl/Clusters.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "platform/sdl/TextBreaks.h"
#include "platform/sdl/Utf8.h"
#include "platform/system/SafeFiles.h"

namespace platform::sdl {

namespace {

// The composed form of one valid UTF-8 cluster, or the cluster itself.
std::string composed(std::string_view cluster) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Without an NFC normalizer the cluster is drawn as it came.
    if (U_FAILURE(status) || !nfc) return std::string(cluster);
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(cluster.data(), static_cast<int32_t>(cluster.size())));
    // Already composed clusters skip the normalizing copy.
    if (nfc->isNormalized(in, status) && U_SUCCESS(status)) return std::string(cluster);
    status = U_ZERO_ERROR;
    const icu::UnicodeString out = nfc->normalize(in, status);
    std::string utf8;
    if (U_FAILURE(status)) return std::string(cluster);
    return out.toUTF8String(utf8);
}

}  // namespace

std::vector<std::size_t> clusterEnds(const std::string& text) {
    std::vector<std::size_t> ends = textBreaks(text, BreakKind::Character);
    // No ends for non-empty text means ICU could not segment, so each code point becomes its own
    // cluster.
    if (!ends.empty() || text.empty()) return ends;
    for (std::size_t i = 0; i < text.size();) {
        decodeUtf8(text, i);
        ends.push_back(i);
    }
    return ends;
}

std::string composedClusters(const std::string& text) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return text;  // nothing to compose
    std::string out;
    std::size_t start = 0;
    for (std::size_t end : clusterEnds(text)) {
        const std::string_view cluster = std::string_view(text).substr(start, end - start);
        // second is the offset after the cluster's first code point. For "e" plus a combining
        // acute, 3 bytes long, second is 1 < 3, so the cluster holds several code points and is
        // composed.
        std::size_t second = start;
        decodeUtf8(text, second);
        if (second < end && platform::isValidUtf8(cluster)) out += composed(cluster);
        else out += cluster;
        start = end;
    }
    return out;
}

std::string smallCapitalCluster(std::string_view cluster) {
    if (cluster.empty() || !platform::isValidUtf8(cluster)) return {};
    const std::string text(cluster);
    std::size_t next = 0;
    const auto letter = static_cast<UChar32>(decodeUtf8(text, next));
    UErrorCode status = U_ZERO_ERROR;
    // Only lower-case letters of Latin script qualify; a failed script lookup also gives "".
    if (!u_islower(letter) || uscript_getScript(letter, &status) != USCRIPT_LATIN || U_FAILURE(status)) return {};
    const UChar32 capital = u_toupper(letter);
    if (capital == letter) return {};  // no single capital (sharp s)
    std::string out;
    appendUtf8(static_cast<char32_t>(capital), out);
    // The cluster's marks follow the capital unchanged; composing then turns "E" plus a combining
    // acute into "É".
    out.append(text, next);
    return composed(out);
}

}  // namespace platform::sdl
