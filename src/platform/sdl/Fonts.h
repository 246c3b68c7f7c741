#pragma once
// The game's font names mapped to installed fonts, and text rendered with them.

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace platform::sdl {

class EmojiFont;

/// An installed font standing for one of the game's font names.
struct FontFace {
    std::string file;        ///< font file path ("" when none of the candidates is installed)
    bool smallCaps = false;  ///< lower-case letters drawn as smaller capitals
};

/// The installed font for a game font name ("Copperplate-Bold", "AvenirNextCondensed-HeavyItalic",
/// ...); unknown names get a plain sans-serif font and a message once on stderr.
FontFace fontFaceFor(const std::string& gameFontName);

/// Text rendered white on transparent, with the baseline's distance from the top.
struct RenderedText {
    SDL_Surface* surface = nullptr;  ///< owned by the caller; nullptr for empty text
    int baseline = 0;
    /// Holds colour pictures (emoji) in their own colours: the text was drawn in the colour
    /// asked for, and tinting the whole surface would tint the pictures too.
    bool pictures = false;
};

/// Rendered pieces side by side, left to right, each moved down by its `tops` entry, on one
/// surface `height` rows high whose baseline is `ascent`. Frees the pieces (null ones are
/// skipped).
RenderedText joinSideBySide(const std::vector<SDL_Surface*>& parts, const std::vector<int>& tops,
                            int ascent, int height);

/// The capital that small capitals draw smaller for a grapheme cluster (see
/// smallCapitalCluster), or "" when the cluster is drawn as it is: it holds no lower-case
/// Latin letter, or `font` lacks the capital.
std::string smallCapitalFor(TTF_Font* font, std::string_view cluster);

/// Open fonts by file and pixel size, and text rendering (SDL_ttf must be initialised).
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font file opened at a pixel size, or nullptr (message once) when it cannot be opened.
    TTF_Font* font(const std::string& file, int pixelSize);
    /// Renders one line of UTF-8 text in the game font at a pixel size (blended, in `colour`).
    /// Characters the font lacks are drawn with a fallback font that has them, emoji in
    /// colour from the emoji font, and right-to-left runs are put in display order.
    RenderedText render(const std::string& gameFontName, const std::string& text, int pixelSize,
                        SDL_Color colour = {255, 255, 255, 255});
    /// Renders text wrapped to a width in pixels, lines centred (white).
    RenderedText renderWrapped(const std::string& gameFontName, const std::string& text,
                               int pixelSize, int widthPixels);

    /// True when the text needs more than the font itself: a character it lacks, or a
    /// right-to-left run, an emoji. Such text goes through the fallback and bidi path.
    bool needsFallback(TTF_Font* font, const std::string& text);
    /// The font that draws `character` at a pixel size: `primary` when it has the glyph, else
    /// the first installed fallback that has it, else `primary` (whose box then shows).
    TTF_Font* fontFor(char32_t character, TTF_Font* primary, int pixelSize, bool bold);
    /// Draws emoji with the colour font in `file` instead of the installed one ("": none).
    void useEmojiFont(const std::string& file);
    /// The colour emoji font, opened at the first question; nullptr when it cannot draw.
    EmojiFont* emojiFont();

private:
    RenderedText renderSmallCaps(const std::string& file, const std::string& text, int pixelSize,
                                 SDL_Color colour);
    RenderedText renderMixed(const FontFace& face, const std::string& text, int pixelSize,
                             SDL_Color colour = {255, 255, 255, 255});
    RenderedText renderMixedWrapped(const FontFace& face, const std::string& text, int pixelSize,
                                    int widthPixels);
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<char32_t, std::string> fallbackFile_;  // "" when no installed font has it
    std::string emojiFile_;
    bool emojiTried_ = false;
    std::shared_ptr<EmojiFont> emoji_;
};

}  // namespace platform::sdl
