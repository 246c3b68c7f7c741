/*
 * Turns shape nodes and rounded rectangles into SDL surfaces, drawn with Cairo. rasteriseShape
 * first turns away paths that would draw nothing or that lie far beyond the clip. It then maps the
 * path's bounds through the transform, pads them by half the pen width and cuts them to the clip.
 * The path is filled and then stroked on a Cairo surface of exactly that size. toSdl converts the
 * premultiplied result to straight alpha, so both functions return null when no pixel is left
 * visible.
 */
#include "platform/sdl/ShapeRaster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::sdl {

namespace {

// Copies a Cairo ARGB32 surface (premultiplied) into a new SDL surface with straight alpha.
SDL_Surface* toSdl(cairo_surface_t* cs) {
    cairo_surface_flush(cs);
    const int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    const int stride = cairo_image_surface_get_stride(cs);
    const unsigned char* src = cairo_image_surface_get_data(cs);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(src + y * stride);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = in[x];
            const std::uint32_t a = p >> 24;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            any = true;
            if (a == 255) {
                row[x] = p;
                continue;
            }
            // Divides the alpha back out, rounding to the nearest value: with a = 128 and a stored
            // channel of 64, (64*255 + 64) / 128 = 128; the min keeps rounded results within a
            // byte.
            auto un = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
            row[x] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
        }
    }
    // A surface with no visible pixel is freed and reported as null, so callers make no texture
    // for it.
    if (!any) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

// Only builds Cairo's current path; the matrix already set on `cr` maps these points to pixels.
void addPath(cairo_t* cr, const Path& path) {
    for (const auto& e : path.elements()) {
        using T = Path::Element::Type;
        switch (e.type) {
        case T::MoveTo: cairo_move_to(cr, e.point.x, e.point.y); break;
        case T::LineTo: cairo_line_to(cr, e.point.x, e.point.y); break;
        case T::Close: cairo_close_path(cr); break;
        case T::Arc: {
            // Angles count counter-clockwise with y up, as Cairo's do in this y-up user space.
            const double sweep = Path::arcSweep(e.startAngle, e.endAngle, e.clockwise);
            const double end = e.startAngle + sweep;
            // The sign of the sweep picks the direction: cairo_arc_negative runs through
            // decreasing angles, while cairo_arc would add whole turns to reach an end angle below
            // the start.
            if (sweep < 0)
                cairo_arc_negative(cr, e.point.x, e.point.y, e.radius, e.startAngle, end);
            else
                cairo_arc(cr, e.point.x, e.point.y, e.radius, e.startAngle, end);
            break;
        }
        }
    }
}

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// True when every point and radius of the path lands within a few window sizes of the window.
// Cairo's fixed-point coordinates overflow far beyond that, and an arc of absurd radius keeps
// it cutting segments for minutes; such a shape cannot show sensibly and is left out.
bool withinReach(const ShapeNode& shape, const Affine& m, SDL_Rect clip) {
    // The limit is eight times the clip's larger side, and at least 2048 pixels: an 800 x 600 clip
    // allows 6400.
    const double reach = 8.0 * std::max({clip.w, clip.h, 256});
    // Lengths are checked at the larger of the transform's two scale measures, so a radius or a
    // pen is never judged smaller than it may draw.
    const double scale = std::max(m.yUnit(), std::hypot(m.a, m.b));
    if (!(shape.lineWidth() * scale <= reach)) return false;  // a pen wider than that, too
    const Path& path = shape.path();
    const Point centre{clip.x + clip.w / 2.0, clip.y + clip.h / 2.0};
    for (const auto& e : path.elements()) {
        if (e.type == Path::Element::Type::Close) continue;
        const Point q = m.apply(e.point);
        const double extent = e.type == Path::Element::Type::Arc ? std::abs(e.radius) * scale : 0;
        // The point's farthest axis distance from the clip's centre, widened by the arc's radius
        // so that the whole circle must fit.
        const double far = std::max(std::abs(q.x - centre.x), std::abs(q.y - centre.y)) + extent;
        if (!(far <= reach) || !std::isfinite(e.startAngle + e.endAngle)) return false;  // NaN fails too
    }
    return true;
}

}  // namespace

SDL_Surface* rasteriseShape(const ShapeNode& shape, const Affine& m, SDL_Rect clip, SDL_Rect& placed) {
    const Path& path = shape.path();
    if (path.empty()) return nullptr;
    // A colour with zero alpha paints nothing, so that pass is skipped; without either pass there
    // is no surface.
    const bool fill = shape.fillColor().a > 0;
    const bool stroke = shape.strokeColor().a > 0 && shape.lineWidth() > 0;
    if (!fill && !stroke) return nullptr;
    if (!withinReach(shape, m, clip)) return nullptr;

    const Rect b = path.bounds();
    const Point corners[] = {b.origin,
                             {b.origin.x + b.size.width, b.origin.y},
                             {b.origin.x, b.origin.y + b.size.height},
                             {b.origin.x + b.size.width, b.origin.y + b.size.height}};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // All four corners are mapped, because a rotating transform can put any of them at an extreme.
    for (Point p : corners) {
        Point q = m.apply(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // The margin is half the pen width in pixels plus two pixels of slack: a line width of 4 at
    // scale 2 gives 4 / 2... that is, 4 * 2 / 2 + 2 = 6.
    const double margin = (stroke ? shape.lineWidth() * std::max(m.yUnit(), std::hypot(m.a, m.b)) / 2 : 0) + 2;
    // One sum catches a NaN or an infinity in any of the five values.
    if (!std::isfinite(x0 + y0 + x1 + y1 + margin)) return nullptr;
    // Far outside the window the clip decides; keep the numbers within int range.
    auto bound = [](double v) { return std::clamp(v, -1e6, 1e6); };
    x0 = bound(x0), y0 = bound(y0), x1 = bound(x1), y1 = bound(y1);
    const double pad = std::min(margin, 1e5);
    const int left = std::max(clip.x, static_cast<int>(std::floor(x0 - pad)));
    const int top = std::max(clip.y, static_cast<int>(std::floor(y0 - pad)));
    const int right = std::min(clip.x + clip.w, static_cast<int>(std::ceil(x1 + pad)));
    const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::ceil(y1 + pad)));
    // The padded box lies wholly outside the clip, so nothing would show.
    if (right <= left || bottom <= top) return nullptr;
    placed = {left, top, right - left, bottom - top};

    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, placed.w, placed.h);
    cairo_t* cr = cairo_create(cs);
    cairo_matrix_t mat;
    // The translation is shifted by (left, top), so pixel (left, top) lands at the surface's
    // origin; `placed` tells the caller where to put it.
    cairo_matrix_init(&mat, m.a, m.b, m.c, m.d, m.tx - left, m.ty - top);
    cairo_set_matrix(cr, &mat);
    addPath(cr, path);
    if (fill) {
        cairo_set_fill_rule(cr, shape.evenOddFill() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(cr, shape.fillColor());
        // Keeps the path so that the stroke follows the same outline and is drawn over the fill.
        cairo_fill_preserve(cr);
    }
    if (stroke) {
        // The width is in path units, scaled by the matrix like the path, as the margin above
        // assumes.
        cairo_set_line_width(cr, shape.lineWidth());
        setColor(cr, shape.strokeColor());
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    SDL_Surface* out = toSdl(cs);
    cairo_surface_destroy(cs);
    return out;
}

SDL_Surface* rasteriseRoundedRect(int width, int height, double radius, Color fill) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(cs);
    // The radius is capped at half the shorter side: 100 x 40 with radius 30 uses 20, making round
    // ends.
    const double r = std::min({radius, width / 2.0, height / 2.0});
    // Starts a fresh sub-path; the four corner arcs are then joined by Cairo's straight lines into
    // one outline.
    cairo_new_sub_path(cr);
    cairo_arc(cr, width - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, width - r, height - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, height - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_destroy(cr);
    SDL_Surface* out = toSdl(cs);
    cairo_surface_destroy(cs);
    return out;
}

}  // namespace platform::sdl
