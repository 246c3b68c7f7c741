/*
 * Opens a colour emoji font once and draws runs of emoji at any pixel size. The constructor maps
 * the file, builds a FreeType face over the mapping, and wraps it in a Cairo font face that takes
 * ownership of the mapping and FreeType objects through user data. It then builds a HarfBuzz font
 * over the same bytes for shaping and metrics. draw shapes the text in font units, scales the
 * positions to pixels, has Cairo paint the glyphs into an image and converts that image to an SDL
 * surface. Any failure while opening leaves hbFont_ null, so ok() is false and draw returns an
 * empty run.
 */
#include "platform/sdl/EmojiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/SafeRead.h"

namespace platform::sdl {

// The font file mapped (only the glyphs drawn are read from disk) and FreeType's face over
// it. Cairo keeps its faces in a cache for a while after their last user lets go, so these
// are freed when Cairo frees its face.
struct EmojiFont::Owned {
    // MAP_FAILED, not nullptr, marks the absence of a mapping, matching mmap's failure value, so
    // the destructor unmaps only a real mapping.
    void* bytes = MAP_FAILED;
    std::size_t size = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is released before its library, and both are released before the bytes they read
    // are unmapped.
    ~Owned() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        if (bytes != MAP_FAILED) munmap(bytes, size);
    }
};

namespace {

// Only its address matters: Cairo tells user data apart by the key's address.
const cairo_user_data_key_t kOwnedKey{};

void reportOnce(const std::string& file, const std::string& why) {
    static bool said = false;
    // exchange returns the old flag, so only the first call prints; one message for the whole
    // program, whichever file failed.
    if (std::exchange(said, true)) return;
    std::cerr << "xalvor: no colour emoji font (" << file << ": " << why
              << "; scripts/setup installs fonts-noto-color-emoji): emoji are drawn without it\n";
}

// Cairo's premultiplied ARGB32 to SDL's straight-alpha ARGB8888.
SDL_Surface* toSdl(cairo_surface_t* image) {
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(data + y * stride);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 p = src[x], a = p >> 24;
            // Undoes premultiplication with rounding: a channel c stored with alpha a becomes
            // (c*255 + a/2)/a, capped at 255. For c=64 and a=128 that is (16320+64)/128 = 128. A
            // fully transparent pixel becomes black.
            auto un = [&](int shift) { return a ? std::min<Uint32>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) : 0; };
            dst[x] = (a << 24) | (un(16) << 16) | (un(8) << 8) | un(0);
        }
    }
    return out;
}

}  // namespace

EmojiFont::EmojiFont(const std::string& file) {
    std::string problem;
    auto owned = std::make_unique<Owned>();
    const int fd = openFile(file, ReadRules{}, &problem);
    struct stat st{};
    // An empty file or a failed fstat is never mapped; bytes stays MAP_FAILED, so the check below
    // reports it.
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
        owned->size = static_cast<std::size_t>(st.st_size);
        owned->bytes = mmap(nullptr, owned->size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // A mapping stays valid after its descriptor closes, so the descriptor is closed here on every
    // path.
    if (fd >= 0) close(fd);
    if (owned->bytes == MAP_FAILED) {
        // The opener's own message is preferred; otherwise the reason tells a file that could not
        // be opened from one that could not be mapped.
        reportOnce(file, !problem.empty() ? problem : fd < 0 ? "not installed" : "cannot be mapped");
        return;
    }
    // A font without colour glyph tables is refused in the same way as one FreeType cannot read.
    if (FT_Init_FreeType(&owned->library) != 0 ||
        FT_New_Memory_Face(owned->library, static_cast<const FT_Byte*>(owned->bytes), static_cast<FT_Long>(owned->size),
                           0, &owned->face) != 0 ||
        !FT_HAS_COLOR(owned->face)) {
        reportOnce(file, "not a colour font FreeType can read");
        return;
    }
    FT_Face face = owned->face;
    // FT_LOAD_COLOR makes Cairo load the colour bitmaps of the glyphs.
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_COLOR);
    // From here Cairo owns the Owned object: the deleter runs when Cairo frees the face, which may
    // be after this object is destroyed.
    if (cairo_font_face_set_user_data(cairoFace, &kOwnedKey, owned.get(),
                                      [](void* p) { delete static_cast<Owned*>(p); }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        reportOnce(file, "Cairo cannot use it");
        return;
    }
    // Released only after Cairo accepted the user data; on each earlier return the unique_ptr
    // frees the mapping and the FreeType objects.
    owned_ = owned.release();
    cairoFace_ = cairoFace;
    // HarfBuzz reads the tables where they lie in the mapping (FreeType would copy them);
    // the mapping outlives it, freed only with Cairo's face.
    hb_blob_t* blob = hb_blob_create(static_cast<const char*>(owned_->bytes), static_cast<unsigned>(owned_->size),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    // With the scale set to upem, HarfBuzz gives positions and extents in font units, and draw
    // multiplies them by pixelSize/upem.
    upem_ = static_cast<int>(hb_face_get_upem(hbFace));
    hbFont_ = hb_font_create(hbFace);  // OpenType metrics in font units, whatever the size
    hb_face_destroy(hbFace);
    hb_font_set_scale(hbFont_, upem_, upem_);
    // FreeType gives a bitmap-only face no metrics in font units: HarfBuzz reads them.
    hb_font_extents_t extents{};
    hb_font_get_h_extents(hbFont_, &extents);
    ascender_ = extents.ascender;
    descender_ = extents.descender;
    // A zero upem would divide by zero in draw, and a zero height would give an empty image, so
    // such a font is marked unusable by dropping hbFont_. The Cairo face stays until the
    // destructor.
    if (upem_ <= 0 || ascender_ - descender_ <= 0) {
        hb_font_destroy(std::exchange(hbFont_, nullptr));
        reportOnce(file, "a font without sizes");
    }
}

EmojiFont::~EmojiFont() {
    if (hbFont_) hb_font_destroy(hbFont_);
    if (cairoFace_) cairo_font_face_destroy(cairoFace_);  // frees owned_ now or later
}

EmojiRun EmojiFont::draw(const std::string& text, bool rightToLeft, int pixelSize) const {
    if (!ok() || text.empty() || pixelSize <= 0) return {};
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hbFont_, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // An emoji's em is the line's pixel size, as the desktop sizes it beside text.
    const double k = static_cast<double>(pixelSize) / upem_;
    std::vector<cairo_glyph_t> glyphs;
    double pen = 0;
    // Both values are rounded up so the image holds the font's whole height: with ascender 950,
    // descender -250, upem 1000 and pixelSize 20 they are 19 and 5, giving an image 24 rows high.
    const int ascent = static_cast<int>(std::ceil(ascender_ * k)), descent = static_cast<int>(std::ceil(-descender_ * k));
    for (unsigned g = 0; g < count; ++g) {
        // Cairo's y grows downward, so the baseline sits ascent rows from the top and HarfBuzz's
        // upward y offset is subtracted.
        glyphs.push_back({info[g].codepoint, pen + pos[g].x_offset * k, ascent - pos[g].y_offset * k});
        pen += pos[g].x_advance * k;
    }
    hb_buffer_destroy(buffer);
    const int width = static_cast<int>(std::ceil(pen));
    // Refuses an empty or zero-height run and caps the width at 16384 pixels before the image is
    // allocated.
    if (width <= 0 || ascent + descent <= 0 || width > 16384) return {};
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, ascent + descent);
    cairo_t* cr = cairo_create(image);
    cairo_set_font_face(cr, cairoFace_);
    cairo_set_font_size(cr, pixelSize);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // The run keeps its ascent and descent even when drawing failed, with a null surface.
    EmojiRun run{drawn ? toSdl(image) : nullptr, ascent, descent};
    cairo_surface_destroy(image);
    return run;
}

}  // namespace platform::sdl
