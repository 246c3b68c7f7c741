// The eleven language flags, simplified, 3:2.
#include <cmath>

#include "Draw.h"

namespace assets {
namespace {

// Every flag is 240 × 160 (3:2). flagPictures asks for a 0.5 copy, so the renderer draws each flag
// at 120 × 80.
constexpr int kW = 240, kH = 160;

// Fills at once and uses up the path, so each band is a separate fill.
void rect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
  cairo_rectangle(cr, x, y, w, h);
  set(cr, c);
  cairo_fill(cr);
}

// The first two bands are one unit wider so they overlap the next band and no seam shows at
// fractional edges. With w = 240 the bands span 0–81, 80–161 and 160–240.
Painter verticalThirds(Rgb a, Rgb b, Rgb c) {
  return [a, b, c](cairo_t* cr, double w, double h) {
    rect(cr, 0, 0, w / 3 + 1, h, a);
    rect(cr, w / 3, 0, w / 3 + 1, h, b);
    rect(cr, 2 * w / 3, 0, w / 3, h, c);
  };
}

Painter horizontalThirds(Rgb a, Rgb b, Rgb c) {
  return [a, b, c](cairo_t* cr, double w, double h) {
    rect(cr, 0, 0, w, h / 3 + 1, a);
    rect(cr, 0, h / 3, w, h / 3 + 1, b);
    rect(cr, 0, 2 * h / 3, w, h / 3, c);
  };
}

// The vertical bar spans 5/16 to 7/16 of the width (75–105 at 240). The horizontal bar spans 4/10
// to 6/10 of the height (64–96 at 160).
void sweden(cairo_t* cr, double w, double h) {
  rect(cr, 0, 0, w, h, {0x006AA7});
  rect(cr, w * 5 / 16, 0, w * 2 / 16, h, {0xFECC00});
  rect(cr, 0, h * 4 / 10, w, h * 2 / 10, {0xFECC00});
}

void spain(cairo_t* cr, double w, double h) {
  rect(cr, 0, 0, w, h, {0xAA151B});
  rect(cr, 0, h / 4, w, h / 2, {0xF1BF00});
  // fill_preserve keeps the shield's path so the same outline can be stroked in a darker colour.
  roundRect(cr, w * 0.26, h * 0.36, w * 0.1, h * 0.28, 4);
  set(cr, {0xAA151B});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  set(cr, {0x8C6A00});
  cairo_stroke(cr);
}

void portugal(cairo_t* cr, double w, double h) {
  rect(cr, 0, 0, w * 0.4, h, {0x046A38});
  rect(cr, w * 0.4, 0, w * 0.6, h, {0xDA291C});
  // The ring is centred on the green/red boundary at 0.4 w, so it straddles both fields.
  circle(cr, w * 0.4, h / 2, h * 0.21);
  cairo_set_line_width(cr, h * 0.05);
  set(cr, {0xFFE900});
  cairo_stroke(cr);
  roundRect(cr, w * 0.4 - h * 0.09, h / 2 - h * 0.11, h * 0.18, h * 0.22, 3);
  set(cr, {0xFFFFFF});
  cairo_fill(cr);
  roundRect(cr, w * 0.4 - h * 0.06, h / 2 - h * 0.08, h * 0.12, h * 0.16, 2);
  set(cr, {0xDA291C});
  cairo_fill(cr);
}

void unitedStates(cairo_t* cr, double w, double h) {
  const double s = h / 13;
  // Each stripe is half a unit taller than its step to hide seams. Even rows are red and odd rows
  // white, so the first and last of the 13 are red.
  for (int i = 0; i < 13; ++i) rect(cr, 0, i * s, w, s + 0.5, i % 2 ? Rgb{0xFFFFFF} : Rgb{0xB22234});
  rect(cr, 0, 0, w * 0.4, 7 * s, {0x3C3B6E});
  set(cr, {0xFFFFFF});
  // Odd rows are shifted half a column right and skip the last column, which gives 6, 5, 6, 5, 6 =
  // 28 stars in the 0.4 w by 7-stripe canton.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 6; ++col) {
      if (row % 2 && col == 5) continue;
      const double x = w * 0.4 / 6 * (col + (row % 2 ? 1.0 : 0.5));
      const double y = 7 * s / 5 * (row + 0.5);
      star(cr, x, y, s * 0.42, s * 0.17);
      cairo_fill(cr);
    }
}

void unitedKingdom(cairo_t* cr, double w, double h) {
  rect(cr, 0, 0, w, h, {0x012169});
  // The diagonal cross: a wide white one under a narrow red one.
  for (auto [width, colour] : {std::pair{h * 0.2, Rgb{0xFFFFFF}}, {h * 0.067, Rgb{0xC8102E}}}) {
    cairo_set_line_width(cr, width);
    set(cr, colour);
    // The two diagonals run corner to corner; the parts of the wide strokes that spill past the
    // canvas are simply cut off.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    cairo_stroke(cr);
  }
  // The straight crosses are painted after the diagonals, so they cover where the diagonals meet.
  rect(cr, w / 2 - h * 0.167, 0, h * 0.333, h, {0xFFFFFF});
  rect(cr, 0, h / 2 - h * 0.167, w, h * 0.333, {0xFFFFFF});
  rect(cr, w / 2 - h * 0.1, 0, h * 0.2, h, {0xC8102E});
  rect(cr, 0, h / 2 - h * 0.1, w, h * 0.2, {0xC8102E});
}

void brazil(cairo_t* cr, double w, double h) {
  rect(cr, 0, 0, w, h, {0x009C3B});
  polygon(cr, {{w * 0.085, h / 2}, {w / 2, h * 0.11}, {w * 0.915, h / 2}, {w / 2, h * 0.89}});
  set(cr, {0xFFDF00});
  cairo_fill(cr);
  circle(cr, w / 2, h / 2, h * 0.25);
  set(cr, {0x002776});
  cairo_fill(cr);
  // save/restore limits the clip to the band. Without it, later drawing would stay clipped to the
  // globe.
  cairo_save(cr);
  circle(cr, w / 2, h / 2, h * 0.25);
  cairo_clip(cr);
  // The arc's centre lies below the globe and its radius is larger than the globe's, so only a
  // curved band across the globe remains after clipping.
  cairo_arc(cr, w / 2 - h * 0.1, h * 1.0, h * 0.62, -M_PI * 0.62, -M_PI * 0.2);
  cairo_set_line_width(cr, h * 0.045);
  set(cr, {0xFFFFFF});
  cairo_stroke(cr);
  cairo_restore(cr);
}

void mexico(cairo_t* cr, double w, double h) {
  // The painter returned by verticalThirds is called at once to lay the tricolour before the
  // emblem.
  verticalThirds({0x006847}, {0xFFFFFF}, {0xCE1126})(cr, w, h);
  circle(cr, w / 2, h / 2, h * 0.13);
  cairo_set_line_width(cr, h * 0.035);
  set(cr, {0x6B8E23});
  cairo_stroke(cr);
  circle(cr, w / 2, h / 2 - h * 0.02, h * 0.06);
  set(cr, {0x8B5A2B});
  cairo_fill(cr);
}

}  // namespace

std::vector<Picture> flagPictures() {
  // The names are the codes the game looks the flags up by. Every entry shares the same size and
  // the 0.5 copy scale.
  return {
      {"fr", kW, kH, 0.5, verticalThirds({0x0055A4}, {0xFFFFFF}, {0xEF4135})},
      {"it", kW, kH, 0.5, verticalThirds({0x009246}, {0xFFFFFF}, {0xCE2B37})},
      {"de", kW, kH, 0.5, horizontalThirds({0x000000}, {0xDD0000}, {0xFFCE00})},
      {"nl", kW, kH, 0.5, horizontalThirds({0xAE1C28}, {0xFFFFFF}, {0x21468B})},
      {"se", kW, kH, 0.5, sweden},
      {"es", kW, kH, 0.5, spain},
      {"pt", kW, kH, 0.5, portugal},
      {"us", kW, kH, 0.5, unitedStates},
      {"uk", kW, kH, 0.5, unitedKingdom},
      {"br", kW, kH, 0.5, brazil},
      {"mx", kW, kH, 0.5, mexico},
  };
}

}  // namespace assets
