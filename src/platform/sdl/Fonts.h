#pragma once
// The game's font names mapped to installed fonts, and text rendered with them.

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace platform::sdl {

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
};

/// Open fonts by file and pixel size, and text rendering (SDL_ttf must be initialised).
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font file opened at a pixel size, or nullptr (message once) when it cannot be opened.
    TTF_Font* font(const std::string& file, int pixelSize);
    /// Renders one line of UTF-8 text in the game font at a pixel size (white, blended).
    RenderedText render(const std::string& gameFontName, const std::string& text, int pixelSize);
    /// Renders text wrapped to a width in pixels, lines centred (white).
    RenderedText renderWrapped(const std::string& gameFontName, const std::string& text,
                               int pixelSize, int widthPixels);

private:
    RenderedText renderSmallCaps(const std::string& file, const std::string& text, int pixelSize);
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace platform::sdl
