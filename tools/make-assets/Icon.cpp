// The game's icon: a blue board with a rising line of yellow tokens over red ones. Drawn
// at each pixel size on its own so small icons keep fewer, larger holes and stay crisp.
#include <cmath>

#include "Draw.h"

namespace assets {

namespace {

constexpr Rgb kBoard{0x2566D9};
constexpr Rgb kBoardRim{0x173F8F};
constexpr Rgb kHole{0x0F2A5F};
constexpr Rgb kYellow{0xF6C915};
constexpr Rgb kYellowRim{0xC7960A};
constexpr Rgb kRed{0xE03131};
constexpr Rgb kRedRim{0xA61E1E};

}  // namespace

void paintIcon(cairo_t* cr, int size) {
  const double n = size;
  const double margin = std::round(n * 0.04);
  const double side = n - 2 * margin;
  roundRect(cr, margin, margin, side, side, n * 0.16);
  set(cr, kBoard);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.0, n / 40));
  set(cr, kBoardRim);
  cairo_stroke(cr);

  // Column c holds tokens in rows 0..c: its top one yellow (the winning diagonal), red below.
  const int cells = size >= 32 ? 4 : 3;
  const double inset = side * 0.08;
  const double cell = (side - 2 * inset) / cells;
  const double radius = cell * (size >= 32 ? 0.38 : 0.42);
  for (int c = 0; c < cells; ++c) {
    for (int r = 0; r < cells; ++r) {
      const double x = margin + inset + (c + 0.5) * cell;
      const double y = n - margin - inset - (r + 0.5) * cell;
      const bool empty = r > c;
      const bool yellow = r == c;
      circle(cr, x, y, radius);
      set(cr, empty ? kHole : yellow ? kYellow : kRed);
      cairo_fill(cr);
      if (empty || size < 48) continue;
      circle(cr, x, y, radius * 0.62);
      cairo_set_line_width(cr, radius * 0.12);
      set(cr, yellow ? kYellowRim : kRedRim);
      cairo_stroke(cr);
    }
  }
}

}  // namespace assets
