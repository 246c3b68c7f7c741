/*
 * Breaks text into lines by counting characters rather than measuring glyphs. wrapLines fills
 * lines greedily word by word. fitText retries wrapLines at font sizes falling by half a point
 * until the lines fit, and truncates at the smallest size. UTF-8 is walked by lead bytes, so cuts
 * never split a character.
 */
#include "app/TextLines.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NameRun.h"

namespace app {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the first `n` code points of `text`.
std::size_t prefixBytes(std::string_view text, std::size_t n) {
    // Stops at the lead byte of code point n; e.g. n = 1 in "été" gives 2. With n or fewer code
    // points it returns the whole length.
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (!continuation(text[i]) && seen++ == n) break;
    }
    return i;
}

}  // namespace

std::vector<std::string> wrapLines(std::string_view text, std::size_t perLine) {
    perLine = std::max<std::size_t>(perLine, 1);
    std::vector<std::string> lines;
    std::string line;
    std::size_t lineLength = 0;
    auto flush = [&] {
        if (!line.empty()) lines.push_back(platform::balancedLine(line));
        line.clear();
        lineLength = 0;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        // Runs of spaces and spaces at either end give empty words, which are skipped.
        if (word.empty()) continue;
        std::size_t length = platform::drawnCodePoints(word);
        if (lineLength > 0 && lineLength + 1 + length > perLine) flush();
        while (length > perLine) {  // a word wider than a line: cut it
            flush();
            // E.g. "fghijklm" with 4 per line becomes "fghi" on its own line, and "jklm" starts
            // the current line.
            const std::size_t cut = prefixBytes(word, perLine);
            lines.push_back(platform::balancedLine(word.substr(0, cut)));
            word.remove_prefix(cut);
            length = platform::drawnCodePoints(word);
        }
        if (lineLength > 0) {
            line += ' ';
            ++lineLength;
        }
        line += word;
        lineLength += length;
    }
    flush();
    return lines;
}

FittedText fitText(std::string_view text, double width, double fontSize, double smallest,
                   std::size_t maxLines) {
    FittedText fitted;
    // Also keeps back() below valid, since the truncation needs at least one line.
    if (maxLines == 0) return fitted;
    for (fitted.fontSize = fontSize;; fitted.fontSize -= 0.5) {
        fitted.fontSize = std::max(fitted.fontSize, smallest);
        const auto perLine = static_cast<std::size_t>(std::max(1.0, std::floor(width / (fitted.fontSize * kAverageGlyphWidth))));
        fitted.lines = wrapLines(text, perLine);
        if (fitted.lines.size() <= maxLines) return fitted;
        if (fitted.fontSize <= smallest) {
            fitted.lines.resize(maxLines);
            std::string& last = fitted.lines.back();
            // perLine - 1 code points leave room for the ellipsis; with perLine 1 only "…"
            // remains.
            last.erase(prefixBytes(last, perLine - 1));
            last = platform::balancedLine(last + "…");
            return fitted;
        }
    }
}

}  // namespace app
