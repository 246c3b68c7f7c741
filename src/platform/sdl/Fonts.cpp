/*
 * Maps the game's font names to installed font files and caches opened SDL_ttf fonts by file and
 * pixel size, drawing text into ARGB surfaces. render prepares the marked text with
 * plainWhereLeftToRight and composedClusters and resolves the face with fontFaceFor. It then takes
 * one of three paths: mixed fonts when needsFallback holds for the text, small capitals when the
 * mapping asks for them, or plain SDL_ttf blending. Small capitals are cut into runs of clusters
 * at two sizes and joined on one baseline by joinSideBySide. The emoji font opens at its first use
 * and is shared between caches through a program-wide map.
 */
#include "platform/sdl/Fonts.h"

#include "platform/core/SafeRead.h"
#include "platform/sdl/Bidi.h"
#include "platform/sdl/Clusters.h"
#include "platform/sdl/EmojiFont.h"
#include "platform/sdl/SafeRw.h"
#include "platform/sdl/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

namespace platform::sdl {

namespace {

// Where Debian installs the fonts of scripts/setup.
const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/roboto/unhinted/", "/usr/share/fonts/truetype/roboto/hinted/",
    "/usr/share/fonts/truetype/roboto/",          "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/opentype/urw-base35/",
};

// One game font name and its candidate files in order of preference; smallCaps makes render draw
// lower-case letters as reduced capitals.
struct Mapping {
    const char* gameName;
    std::vector<const char*> files;  // first installed one wins
    bool smallCaps;
};

// A wide bold serif in small capitals stands for the engraved capitals face; a condensed
// italic sans for the condensed italic faces.
const std::vector<Mapping>& mappings() {
    // fontFaceFor scans the whole table, so a later entry with the same gameName would win; each
    // name appears once here.
    static const std::vector<Mapping> table = {
        {"Copperplate-Bold", {"DejaVuSerif-Bold.ttf", "NimbusRoman-Bold.otf"}, true},
        {"Copperplate", {"DejaVuSerif.ttf", "NimbusRoman-Regular.otf"}, true},
        {"AvenirNextCondensed-HeavyItalic",
         {"RobotoCondensed-BoldItalic.ttf", "NimbusSansNarrow-BoldOblique.otf",
          "DejaVuSansCondensed-BoldOblique.ttf"},
         false},
        {"AvenirNextCondensed-BoldItalic",
         {"RobotoCondensed-MediumItalic.ttf", "RobotoCondensed-BoldItalic.ttf",
          "NimbusSansNarrow-BoldOblique.otf", "DejaVuSansCondensed-BoldOblique.ttf"},
         false},
        {"System-Bold", {"DejaVuSans-Bold.ttf", "NimbusSans-Bold.otf"}, false},
        {"System", {"DejaVuSans.ttf", "NimbusSans-Regular.otf"}, false},
    };
    return table;
}

// Name comes before folder: the first name found in any folder beats a later name, even one in an
// earlier folder. Filesystem errors count as absent, and the result is empty when nothing is
// found.
std::string findFile(const std::vector<const char*>& names) {
    for (const char* name : names)
        for (const char* dir : kFontDirs) {
            std::string path = std::string(dir) + name;
            std::error_code ec;
            if (std::filesystem::exists(path, ec)) return path;
        }
    return {};
}

// One emoji font per file for the whole program: every cache (the drawer's, the measurer's,
// a screenshot's) shares it.
std::shared_ptr<EmojiFont> sharedEmojiFont(const std::string& file) {
    // Entries are never erased, so each file is opened once and stays open for the program's life.
    // A font that failed to open is kept as well and is never retried.
    static std::map<std::string, std::shared_ptr<EmojiFont>> opened;
    std::shared_ptr<EmojiFont>& f = opened[file];
    if (!f) f = std::make_shared<EmojiFont>(file);
    return f;
}

// True only the first time a key is seen, so each warning prints once per program; the prefixes
// keep different kinds of warning apart.
bool reportOnce(const std::string& key) {
    static std::set<std::string> seen;
    return seen.insert(key).second;
}

}  // namespace

FontFace fontFaceFor(const std::string& gameFontName) {
    // Every result is cached per name, empty files and fallbacks included, so each search and
    // warning happens once for that name.
    static std::map<std::string, FontFace> resolved;
    if (auto it = resolved.find(gameFontName); it != resolved.end()) return it->second;
    FontFace face;
    bool known = false;
    for (const auto& m : mappings())
        if (gameFontName == m.gameName) {
            face = {findFile(m.files), m.smallCaps};
            known = true;
        }
    if (!known && reportOnce("font:" + gameFontName))
        std::cerr << "xalvor: no font mapped to \"" << gameFontName << "\"; using a plain sans-serif\n";
    // An unknown name and a mapped name whose files are all missing both fall back to the plain
    // sans-serif files.
    if (face.file.empty()) face.file = findFile({"DejaVuSans.ttf", "NimbusSans-Regular.otf"});
    if (face.file.empty() && reportOnce("nofont"))
        std::cerr << "xalvor: no usable font is installed (run scripts/setup); text is not drawn\n";
    resolved[gameFontName] = face;
    return face;
}

FontCache::FontCache() : emojiFile_(kEmojiFontFile) {}

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* FontCache::font(const std::string& file, int pixelSize) {
    // Sizes are clamped to 1..2000 before they form the key, so 0 and -5 share the entry for size
    // 1.
    pixelSize = std::clamp(pixelSize, 1, 2000);
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    std::string problem;
    if (!file.empty()) {
        // A freesrc of 1 hands the RWops to SDL_ttf, which closes it together with the font.
        if (SDL_RWops* rw = openSafeRw(file, kReadFileCap, problem)) {
            f = TTF_OpenFontRW(rw, 1, pixelSize);
            if (!f) problem = TTF_GetError();
        }
    }
    if (!f && !file.empty() && reportOnce("open:" + file))
        std::cerr << "xalvor: cannot open font \"" << file << "\": " << problem << '\n';
    // A failed open is cached as nullptr too, so a missing file is tried only once per size and
    // reported only once per file.
    fonts_[key] = f;
    return f;
}

// Resets the lazy state so the next emojiFont() call opens the new file; an empty file turns emoji
// off.
void FontCache::useEmojiFont(const std::string& file) {
    emojiFile_ = file;
    emojiTried_ = false;
    emoji_.reset();
}

EmojiFont* FontCache::emojiFont() {
    // exchange lets only the first call since construction or useEmojiFont look the font up. A
    // font that did not open gives nullptr every time.
    if (!std::exchange(emojiTried_, true) && !emojiFile_.empty()) emoji_ = sharedEmojiFont(emojiFile_);
    return emoji_ && emoji_->ok() ? emoji_.get() : nullptr;
}

RenderedText FontCache::render(const std::string& gameFontName, const std::string& marked,
                               int pixelSize, SDL_Color colour) {
    const std::string text = composedClusters(plainWhereLeftToRight(marked));
    if (text.empty() || pixelSize <= 0) return {};
    FontFace face = fontFaceFor(gameFontName);
    TTF_Font* f = font(face.file, pixelSize);
    if (!f) return {};
    // Fallback wins over small capitals: text that needs fallback goes to renderMixed whatever the
    // mapping says.
    if (needsFallback(f, text)) return renderMixed(face, text, pixelSize, colour);
    if (face.smallCaps) return renderSmallCaps(face.file, text, pixelSize, colour);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), colour);
    return {s, TTF_FontAscent(f)};
}

RenderedText FontCache::renderWrapped(const std::string& gameFontName, const std::string& marked,
                                      int pixelSize, int widthPixels) {
    const std::string text = composedClusters(plainWhereLeftToRight(marked));
    if (text.empty() || pixelSize <= 0) return {};
    const FontFace face = fontFaceFor(gameFontName);
    TTF_Font* f = font(face.file, pixelSize);
    if (!f) return {};
    if (needsFallback(f, text)) return renderMixedWrapped(face, text, pixelSize, widthPixels);
    // The alignment is a setting on the cached font, so it persists for later renders with the
    // same file and size.
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(1, widthPixels)));
    return {s, TTF_FontAscent(f)};
}

// Capitals and other characters at full size, lower-case letters as capitals at 80 %,
// all on one baseline. A letter goes with its marks, at its own size.
RenderedText FontCache::renderSmallCaps(const std::string& file, const std::string& text,
                                        int pixelSize, SDL_Color colour) {
    TTF_Font* big = font(file, pixelSize);
    // The small size rounds 80 %: pixelSize 20 gives 16, and pixelSize 1 gives 1, since 1.3
    // truncates to 1.
    TTF_Font* small = font(file, std::max(1, static_cast<int>(pixelSize * 0.8 + 0.5)));
    if (!big || !small) return {};
    struct Run {
        std::string text;
        bool small;
    };
    std::vector<Run> runs;
    std::size_t start = 0;
    for (std::size_t end : clusterEnds(text)) {
        const std::string_view cluster = std::string_view(text).substr(start, end - start);
        const std::string capital = smallCapitalFor(big, cluster);
        const bool isSmall = !capital.empty();
        // Neighbouring clusters of the same kind share a run, so clusters sized big, small, small,
        // big make three runs and three surfaces.
        if (runs.empty() || runs.back().small != isSmall) runs.push_back({"", isSmall});
        runs.back().text += isSmall ? capital : std::string(cluster);
        start = end;
    }
    std::vector<SDL_Surface*> parts;
    const int ascent = TTF_FontAscent(big);
    // SDL_ttf's descent is negative, so this is the big font's full height; small runs sit inside
    // it.
    const int height = ascent - TTF_FontDescent(big);
    for (const auto& r : runs) {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(r.small ? small : big, r.text.c_str(), colour);
        parts.push_back(s);
    }
    std::vector<int> tops;
    // Each run moves down by the difference in ascent so that small capitals share the big font's
    // baseline: ascents of 15 and 12 put small runs 3 rows lower.
    for (const auto& r : runs) tops.push_back(ascent - TTF_FontAscent(r.small ? small : big));
    return joinSideBySide(parts, tops, ascent, height);
}

std::string smallCapitalFor(TTF_Font* font, std::string_view cluster) {
    std::string capital = smallCapitalCluster(cluster);
    std::size_t i = 0;
    // Only the capital's first code point is checked; if the font lacks it, the cluster stays as
    // written at full size.
    if (!capital.empty() && !TTF_GlyphIsProvided32(font, decodeUtf8(capital, i))) capital.clear();
    return capital;
}

RenderedText joinSideBySide(const std::vector<SDL_Surface*>& parts, const std::vector<int>& tops,
                            int ascent, int height) {
    int width = 0;
    // A null part, from a failed render, adds no width and is skipped below.
    for (SDL_Surface* s : parts) width += s ? s->w : 0;
    // With no width or height the result is null, yet the loop below still frees every part.
    SDL_Surface* out = width > 0 && height > 0
                           ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                           : nullptr;
    int x = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        SDL_Surface* s = parts[k];
        if (!s) continue;
        if (out) {
            SDL_Rect at{x, tops[k], s->w, s->h};
            // Blend mode none copies each part's colour and alpha as they are onto the new
            // surface's zeroed pixels, without blending.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, out, &at);
        }
        x += s->w;
        // Every part is freed here, so the caller gives up ownership of all the surfaces in parts.
        SDL_FreeSurface(s);
    }
    return {out, ascent};
}

}  // namespace platform::sdl
