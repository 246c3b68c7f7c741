// Text that needs more than one font or holds right-to-left runs: player names in any script.
// The line is cut into runs of one direction (in display order), each run into pieces of one
// font, each piece shaped by SDL_ttf (HarfBuzz) in its direction and script, and the pieces are
// set side by side on one baseline. Emoji (whole grapheme clusters) go to the colour emoji
// font, one piece per run of them.

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/NameRun.h"
#include "platform/sdl/Bidi.h"
#include "platform/sdl/Clusters.h"
#include "platform/sdl/Emoji.h"
#include "platform/sdl/EmojiFont.h"
#include "platform/sdl/FontFallback.h"
#include "platform/sdl/Fonts.h"
#include "platform/sdl/Utf8.h"

namespace platform::sdl {

namespace {

struct Piece {
    TTF_Font* font = nullptr;
    std::string text;    // reading order
    bool rightToLeft = false;
    std::string script;  // ISO 15924 tag for the shaper, "" when only shared characters
    bool emoji = false;  // drawn by the colour emoji font (font is nullptr)
};

// Marks, joiners, direction marks and spaces stay with the piece before them, so that an
// accent sits on its letter and a space does not split a name into two fonts.
bool staysWithPrevious(char32_t cp) {
    switch (u_charType(static_cast<UChar32>(cp))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR: return true;
    default: return false;
    }
}

std::string scriptTag(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode s = uscript_getScript(static_cast<UChar32>(cp), &status);
    if (U_FAILURE(status) || s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN) return {};
    const char* tag = uscript_getShortName(s);
    return tag && std::char_traits<char>::length(tag) == 4 ? tag : "";
}

SDL_Surface* renderPiece(const Piece& p, SDL_Color colour) {
    const bool shaped = TTF_SetFontDirection(p.font, p.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) == 0;
    if (shaped && !p.script.empty()) TTF_SetFontScriptName(p.font, p.script.c_str());
    // Without a shaper, a right-to-left piece is reversed by hand.
    const std::string text = p.rightToLeft && !shaped ? visualOrder(p.text) : p.text;
    SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, text.c_str(), colour);
    if (shaped) {  // the font is shared with plain text: back to its defaults
        TTF_SetFontDirection(p.font, TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(p.font, "Zzzz");
    }
    return s;
}

// The pieces side by side, left to right, on the highest ascent among their fonts.
RenderedText compose(const std::vector<Piece>& pieces, SDL_Color colour, EmojiFont* emoji, int pixelSize) {
    int ascent = 0, descent = 0;
    bool pictures = false;
    std::vector<SDL_Surface*> parts;
    std::vector<int> ascents;
    for (const Piece& p : pieces) {
        EmojiRun r = p.emoji ? emoji->draw(p.text, p.rightToLeft, pixelSize)
                             : EmojiRun{renderPiece(p, colour), TTF_FontAscent(p.font), -TTF_FontDescent(p.font)};
        parts.push_back(r.surface);
        ascents.push_back(r.ascent);
        if (!r.surface) continue;
        ascent = std::max(ascent, r.ascent);
        descent = std::max(descent, r.descent);
        pictures = pictures || p.emoji;
    }
    std::vector<int> tops;
    for (int a : ascents) tops.push_back(ascent - a);
    RenderedText out = joinSideBySide(parts, tops, ascent, ascent + descent);
    out.pictures = pictures;
    return out;
}

}  // namespace

bool FontCache::needsFallback(TTF_Font* f, const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeUtf8(text, i);
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(f, cp) && !staysWithPrevious(cp)) return true;
    }
    return hasRightToLeft(text) || (mayHoldEmoji(text) && emojiFont());
}

TTF_Font* FontCache::fontFor(char32_t cp, TTF_Font* primary, int pixelSize, bool bold) {
    if (cp < 0x20 || TTF_GlyphIsProvided32(primary, cp)) return primary;
    auto [it, fresh] = fallbackFile_.try_emplace(cp);
    if (fresh)
        for (const std::string& file : fallbackFontFiles(cp, bold))
            if (TTF_Font* f = font(file, pixelSize); f && TTF_GlyphIsProvided32(f, cp)) {
                it->second = file;
                break;
            }
    TTF_Font* f = it->second.empty() ? nullptr : font(it->second, pixelSize);
    return f ? f : primary;
}

RenderedText FontCache::renderMixed(const FontFace& face, const std::string& text, int pixelSize,
                                    SDL_Color colour) {
    TTF_Font* big = font(face.file, pixelSize);
    TTF_Font* small = face.smallCaps ? font(face.file, std::max(1, static_cast<int>(pixelSize * 0.8 + 0.5))) : nullptr;
    if (!big) return {};
    const bool bold = face.file.find("Bold") != std::string::npos;
    EmojiFont* emoji = mayHoldEmoji(text) ? emojiFont() : nullptr;
    std::vector<Piece> pieces;
    for (const DirectionalRun& run : visualRuns(text)) {
        std::vector<Piece> runPieces;
        // Cluster by cluster: a letter and its marks go to one font at one size, an emoji
        // whole to the emoji font.
        std::size_t start = 0;
        for (std::size_t end : clusterEnds(run.text)) {
            const std::size_t begin = std::exchange(start, end);
            const std::string_view cluster = std::string_view(run.text).substr(begin, end - begin);
            if (emoji && isEmojiCluster(cluster)) {
                if (runPieces.empty() || !runPieces.back().emoji) runPieces.push_back({nullptr, "", run.rightToLeft, "", true});
                runPieces.back().text += cluster;
                continue;
            }
            std::size_t at = begin;
            const char32_t cp = decodeUtf8(run.text, at);
            const std::string capital = small ? smallCapitalFor(big, cluster) : std::string();
            TTF_Font* f = nullptr;
            if (!capital.empty()) {
                f = small;
            } else if (!runPieces.empty() && !runPieces.back().emoji && staysWithPrevious(cp)) {
                f = runPieces.back().font;
            } else {
                f = fontFor(cp, big, pixelSize, bold);
            }
            if (runPieces.empty() || runPieces.back().font != f) runPieces.push_back({f, "", run.rightToLeft, ""});
            runPieces.back().text += capital.empty() ? cluster : std::string_view(capital);
            if (runPieces.back().script.empty()) runPieces.back().script = scriptTag(cp);
        }
        // Within a right-to-left run the first piece read is the rightmost one.
        if (run.rightToLeft) std::reverse(runPieces.begin(), runPieces.end());
        pieces.insert(pieces.end(), runPieces.begin(), runPieces.end());
    }
    return compose(pieces, colour, emoji, pixelSize);
}

RenderedText FontCache::renderMixedWrapped(const FontFace& face, const std::string& text, int pixelSize,
                                           int widthPixels) {
    auto widthOf = [&](const std::string& line) {
        RenderedText r = renderMixed(face, line, pixelSize);
        const int w = r.surface ? r.surface->w : 0;
        if (r.surface) SDL_FreeSurface(r.surface);
        return w;
    };
    // Greedy lines of whole words; a word longer than a line gets a line of its own.
    std::vector<std::string> lines;
    std::string line, word;
    auto place = [&] {
        if (word.empty()) return;
        const std::string longer = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && widthOf(longer) > widthPixels) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            place();
            if (c == '\n') lines.push_back(std::exchange(line, std::string()));
        } else {
            word += c;
        }
    }
    place();
    if (!line.empty()) lines.push_back(line);

    std::vector<RenderedText> rendered;
    int width = 0;
    bool pictures = false;
    for (const std::string& l : lines) {
        rendered.push_back(renderMixed(face, balancedLine(l), pixelSize));
        if (rendered.back().surface) width = std::max(width, rendered.back().surface->w);
        pictures = pictures || rendered.back().pictures;
    }
    TTF_Font* big = font(face.file, pixelSize);
    const int skip = big ? TTF_FontLineSkip(big) : pixelSize;
    const int height = skip * static_cast<int>(rendered.size());
    SDL_Surface* out = width > 0 && height > 0
                           ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                           : nullptr;
    for (std::size_t k = 0; k < rendered.size(); ++k) {
        SDL_Surface* s = rendered[k].surface;
        if (!s) continue;
        if (out) {  // each line centred
            SDL_Rect at{(width - s->w) / 2, static_cast<int>(k) * skip, s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, out, &at);
        }
        SDL_FreeSurface(s);
    }
    return {out, big ? TTF_FontAscent(big) : 0, pictures};
}

}  // namespace platform::sdl
