#pragma once
// The desktop's colour emoji font (Noto Color Emoji, bitmaps at one size) drawn at any size:
// HarfBuzz shapes a run of emoji (a flag's two letters, a joined family, a skin tone become
// one glyph each), and Cairo draws the glyphs' colour bitmaps through FreeType, scaled.

#include <SDL.h>

#include <string>

struct _cairo_font_face;
struct hb_font_t;

namespace platform::sdl {

/// A run of emoji drawn in colour, and where its baseline lies.
struct EmojiRun {
    SDL_Surface* surface = nullptr;  ///< ARGB8888, owned by the caller; nullptr when not drawn
    int ascent = 0;                  ///< rows above the baseline
    int descent = 0;                 ///< rows below it
};

/// Where Debian's fonts-noto-color-emoji installs its font.
inline constexpr const char* kEmojiFontFile = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

/// One colour emoji font, opened once. Without it (not installed, unreadable) it draws
/// nothing and says so once on stderr.
class EmojiFont {
public:
    /// Maps the font file, opened through the safe opener (a regular file within the read cap).
    explicit EmojiFont(const std::string& file);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    /// True when the font opened and can draw.
    bool ok() const { return hbFont_ != nullptr; }
    /// Draws the UTF-8 emoji in reading order, in the run's direction, an emoji about
    /// `pixelSize` pixels high.
    EmojiRun draw(const std::string& text, bool rightToLeft, int pixelSize) const;

private:
    struct Owned;
    Owned* owned_ = nullptr;  // freed with the Cairo face, which may outlive this object
    ::_cairo_font_face* cairoFace_ = nullptr;
    ::hb_font_t* hbFont_ = nullptr;
    int upem_ = 0, ascender_ = 0, descender_ = 0;
};

}  // namespace platform::sdl
