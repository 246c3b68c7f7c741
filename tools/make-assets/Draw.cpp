/*
 * Each shape helper starts its own sub-path and closes it without filling, so callers can gather
 * several shapes into one path and then set a source and fill or stroke them together. Colours are
 * split by shifting the 0xRRGGBB value, so 0xFF8000 gives red 1.0, green 128/255 ≈ 0.502 and blue
 * 0.
 */
#include "Draw.h"

#include <cmath>

namespace assets {

void set(cairo_t* cr, Rgb c) {
  cairo_set_source_rgba(cr, ((c.hex >> 16) & 0xff) / 255.0, ((c.hex >> 8) & 0xff) / 255.0,
                        (c.hex & 0xff) / 255.0, c.a);
}

// The corners are traced clockwise from the top right. r should be no more than half of w and h,
// or the corner arcs cross.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  cairo_new_sub_path(cr);
  for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
  cairo_close_path(cr);
}

// Vertices alternate between outer and inner radius, 2 × points in all, starting straight up at
// −π/2. With 5 points each step turns 36°.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = -M_PI / 2 + i * M_PI / points;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  auto stop = [p](double at, Rgb c) {
    cairo_pattern_add_color_stop_rgba(p, at, ((c.hex >> 16) & 0xff) / 255.0,
                                      ((c.hex >> 8) & 0xff) / 255.0, (c.hex & 0xff) / 255.0, c.a);
  };
  stop(0, top);
  stop(1, bottom);
  // The current path is filled and used up; the pattern can be destroyed right after, because the
  // source holds its own reference.
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace assets
