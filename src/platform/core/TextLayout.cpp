#include "platform/core/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NameRun.h"

namespace platform {

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at byte `i` (a stray byte as itself).
char32_t codePointAt(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Characters that belong to the one before them: combining accents and keycaps, variation
// selectors, skin tones, the zero-width joiner and the tags of a region's flag.
bool extendsPrevious(char32_t cp) {
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x200D || (cp >= 0xE0020 && cp <= 0xE007F);
}

bool regionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Without fonts: every character 0.55 of the size wide, lines 1.2 of it high.
class EstimatedMeasurer final : public TextMeasurer {
public:
    TextMetrics measure(const std::string&, const std::string& text, int px) override {
        if (text.empty() || px <= 0) return {};
        const double characters = static_cast<double>(characterBreaks(withoutIsolates(text)).size());
        return {std::ceil(characters * 0.55 * px), std::ceil(1.2 * px), std::round(0.95 * px), false};
    }
};

std::string_view trimmedEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The index of the last of `ends` for which `fits` holds, or -1; `fits` holds for a start of
// the ends and for none after it.
template <typename Fits>
long lastFitting(const std::vector<std::size_t>& ends, const Fits& fits) {
    long lo = 0, hi = static_cast<long>(ends.size()) - 1, best = -1;
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        if (fits(ends[static_cast<std::size_t>(mid)])) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// The offsets of `all` in (from, to].
std::vector<std::size_t> between(const std::vector<std::size_t>& all, std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (std::size_t b : all)
        if (b > from && b <= to) out.push_back(b);
    return out;
}

// One paragraph (no line break in it) in lines no wider than `width`.
void wrapParagraph(TextMeasurer& m, const TextStyle& style, const std::string& p, double width,
                   std::vector<std::string>& lines) {
    if (p.empty()) {
        lines.emplace_back();
        return;
    }
    const std::vector<std::size_t> breaks = m.lineBreaks(p);
    std::vector<std::size_t> characters;  // found only when a word is wider than a line
    for (std::size_t start = 0; start < p.size();) {
        auto fits = [&](std::size_t end) {
            return lineWidth(m, style, std::string(trimmedEnd(std::string_view(p).substr(start, end - start)))) <= width;
        };
        const std::vector<std::size_t> ends = between(breaks, start, p.size());
        const std::size_t word = ends.empty() ? p.size() : ends.front();
        std::size_t end = word;
        if (const long i = lastFitting(ends, fits); i >= 0) {
            end = ends[static_cast<std::size_t>(i)];
        } else {
            if (characters.empty()) characters = m.characterBreaks(p);
            const std::vector<std::size_t> inWord = between(characters, start, word);
            const long j = lastFitting(inWord, fits);
            if (!inWord.empty()) end = inWord[static_cast<std::size_t>(std::max(0L, j))];  // one at least
        }
        // A name cut between two lines stays a run of its own on each.
        lines.push_back(balancedLine(trimmedEnd(std::string_view(p).substr(start, end - start))));
        start = end;
    }
}

}  // namespace

std::vector<std::size_t> TextMeasurer::lineBreaks(const std::string& text) {
    std::vector<std::size_t> out;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] == ' ' && text[i] != ' ') out.push_back(i);
    out.push_back(text.size());
    return out;
}

std::vector<std::size_t> TextMeasurer::characterBreaks(const std::string& text) {
    std::vector<std::size_t> out;
    bool joined = false;  // the last character was a joiner: the next one belongs to it
    // Regional indicators pair up into flags: the count of them in a row so far.
    int indicators = !text.empty() && regionalIndicator(codePointAt(text, 0)) ? 1 : 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && continuationByte(text[i])) continue;
        const char32_t next = i < text.size() ? codePointAt(text, i) : 0;
        const bool pairs = regionalIndicator(next) && indicators % 2 == 1;
        const bool keep = i < text.size() && (joined || extendsPrevious(next) || pairs);
        joined = next == 0x200D;
        if (regionalIndicator(next)) ++indicators;
        else if (!extendsPrevious(next)) indicators = 0;
        if (!keep) out.push_back(i);
    }
    return out;
}

TextMeasurer& measurerOrEstimate() {
    static EstimatedMeasurer estimate;
    TextMeasurer* installed = textMeasurer();
    return installed ? *installed : estimate;
}

double lineWidth(TextMeasurer& m, const TextStyle& style, const std::string& line) {
    if (line.empty()) return 0;
    return m.measure(style.font, line, style.size).width;
}

double lineHeight(TextMeasurer& m, const TextStyle& style, const std::string& line) {
    double h = m.measure(style.font, "\xC3\x85g", style.size).height;  // "Åg": a capital's accent, a descender
    if (!line.empty()) h = std::max(h, m.measure(style.font, line, style.size).height);
    return h > 0 ? h : std::ceil(1.2 * style.size);
}

std::vector<std::string> wrapText(TextMeasurer& m, const TextStyle& style, const std::string& text,
                                  double width) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        wrapParagraph(m, style, text.substr(start, end - start), width, lines);
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> withEllipsis(TextMeasurer& m, const TextStyle& style, std::string_view before,
                                        std::string_view name, std::string_view after, double width) {
    const std::string whole(name);
    auto shortened = [&](std::size_t keep) {
        std::string s(before);
        s += trimmedEnd(name.substr(0, keep));
        s += kEllipsis;
        s += after;
        return balancedLine(s);
    };
    std::vector<std::size_t> keeps{0};
    for (std::size_t b : m.characterBreaks(whole)) keeps.push_back(b);
    const long i = lastFitting(keeps, [&](std::size_t keep) { return lineWidth(m, style, shortened(keep)) <= width; });
    if (i < 0) return std::nullopt;
    return shortened(keeps[static_cast<std::size_t>(i)]);
}

std::vector<std::string> firstLines(TextMeasurer& m, const TextStyle& style, std::vector<std::string> lines,
                                    std::size_t count, double width) {
    if (lines.size() <= count) return lines;
    lines.resize(count);
    if (count == 0) return lines;
    lines.back() = withEllipsis(m, style, "", lines.back(), "", width).value_or(std::string(kEllipsis));
    return lines;
}

}  // namespace platform
