// Pictures of the main menu: background, buttons, pictures, icons, settings.
#include <cmath>

#include "Draw.h"

namespace assets {
namespace {

constexpr Rgb kYellow{0xF6C915};
constexpr Rgb kRed{0xE03131};
constexpr Rgb kBlue{0x2566D9};
constexpr Rgb kInk{0x24324F};
constexpr Rgb kWhite{0xFFFFFF};
constexpr Rgb kGold{0xF4B81C};

// The gradient fill uses up the rectangle path. All hole circles then go into one path and are
// filled once at low alpha.
void background(cairo_t* cr, double w, double h) {
  cairo_rectangle(cr, 0, 0, w, h);
  fillVertical(cr, 0, h, {0x0A1A38}, {0x17407A});
  // A faint grid of board holes.
  const double step = w / 7.0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 11; ++j) circle(cr, step * (i + 0.5), step * (j + 0.5), step * 0.36);
  set(cr, {0xFFFFFF, 0.045});
  cairo_fill(cr);
  // A few tokens resting in the holes.
  const int cells[][3] = {{0, 9, 1}, {1, 9, 2}, {1, 8, 1}, {5, 9, 2}, {6, 9, 1}, {6, 8, 2},
                          {0, 1, 2}, {6, 0, 1}};
  for (const auto& c : cells) {
    circle(cr, step * (c[0] + 0.5), step * (c[1] + 0.5), step * 0.36);
    set(cr, c[2] == 1 ? Rgb{kYellow.hex, 0.22} : Rgb{kRed.hex, 0.22});
    cairo_fill(cr);
  }
}

// The small square button of the bottom row and of OK (black text on it).
Painter squareButton(Rgb face, Rgb edge) {
  return [face, edge](cairo_t* cr, double w, double h) {
    // The 5-unit inset is larger than half the 8-wide stroke, so the edge stays inside the canvas.
    // The corner radius follows the width: 22% of 180 is 39.6.
    roundRect(cr, 5, 5, w - 10, h - 10, w * 0.22);
    set(cr, face);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    set(cr, edge);
    cairo_stroke(cr);
  };
}

void flagBackdrop(cairo_t* cr, double w, double h) {
  // The 4-unit inset leaves the 4-wide stroke, which reaches 2 units outward, inside the canvas.
  roundRect(cr, 4, 4, w - 8, h - 8, 18);
  set(cr, {0x0C2550, 0.9});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 4);
  set(cr, {0xFFFFFF, 0.9});
  cairo_stroke(cr);
}

void marker(cairo_t* cr, double w, double h) {
  // Only stroked, so the inside stays transparent and whatever lies under the marker shows
  // through.
  roundRect(cr, 8, 8, w - 16, h - 16, 16);
  cairo_set_line_width(cr, 12);
  set(cr, {0xFFD21F});
  cairo_stroke(cr);
}

// A head and shoulders in a disc of the given colour, in a 100-unit box.
void figure(cairo_t* cr, double cx, double cy, double r, Rgb disc) {
  circle(cr, cx, cy, r);
  set(cr, disc);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, r * 0.06);
  set(cr, kWhite);
  cairo_stroke(cr);
  cairo_save(cr);
  circle(cr, cx, cy, r * 0.94);
  cairo_clip(cr);
  set(cr, {0xFFFFFF, 0.95});
  circle(cr, cx, cy - r * 0.24, r * 0.33);
  cairo_fill(cr);
  // The inner save/restore undoes only the scale used to build the ellipse. The path stays as
  // built, and the outer restore then drops the clip.
  cairo_save(cr);
  cairo_translate(cr, cx, cy + r * 0.95);
  cairo_scale(cr, r * 0.66, r * 0.62);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

Painter player(Rgb disc) {
  return [disc](cairo_t* cr, double w, double h) {
    // Scaling to a 100-unit box lets figure work in fixed units. The radius 46 plus half of its
    // 2.76-wide ring stays inside the 100 box.
    cairo_scale(cr, w / 100, h / 100);
    figure(cr, 50, 50, 46, disc);
  };
}

void twoPlayers(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  figure(cr, 34, 44, 31, kYellow);
  // The red figure is drawn second, lower and to the right, so it overlaps the yellow one in
  // front.
  figure(cr, 66, 58, 31, kRed);
}

void planet(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  circle(cr, 50, 50, 46);
  set(cr, {0x2E86DE});
  cairo_fill(cr);
  // Continents and grid lines are clipped to the disc, so the lines can run the full 0–100 width.
  cairo_save(cr);
  circle(cr, 50, 50, 46);
  cairo_clip(cr);
  set(cr, {0x3DBB5C});
  cairo_move_to(cr, 14, 30);
  cairo_curve_to(cr, 28, 14, 46, 18, 44, 32);
  cairo_curve_to(cr, 42, 44, 30, 40, 32, 56);
  cairo_curve_to(cr, 33, 68, 20, 70, 12, 58);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 58, 24);
  cairo_curve_to(cr, 74, 18, 92, 30, 88, 46);
  cairo_curve_to(cr, 84, 58, 70, 52, 66, 66);
  cairo_curve_to(cr, 62, 84, 50, 82, 52, 66);
  cairo_curve_to(cr, 54, 50, 48, 36, 58, 24);
  cairo_fill(cr);
  set(cr, {0xFFFFFF, 0.35});
  cairo_set_line_width(cr, 1.6);
  for (double dy : {-26.0, 0.0, 26.0}) {
    cairo_move_to(cr, 0, 50 + dy);
    cairo_line_to(cr, 100, 50 + dy);
  }
  cairo_stroke(cr);
  // The scale is restored before each stroke, so the meridian ellipses (x radius 14 and 32, y
  // radius 46) keep the 1.6 line width instead of a stretched one.
  for (double rx : {14.0, 32.0}) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, rx, 46);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // The outline is stroked after the clip is dropped, so the whole 2.5-wide ring shows.
  circle(cr, 50, 50, 46);
  cairo_set_line_width(cr, 2.5);
  set(cr, kWhite);
  cairo_stroke(cr);
}

void gear(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  const int teeth = 8;
  cairo_new_sub_path(cr);
  // Each tooth takes four vertices, 11.25° apart, starting at −π/16. The second and third of each
  // group sit at radius 46 (the tooth's top), the first and fourth at radius 36.
  for (int i = 0; i < teeth * 4; ++i) {
    const double a = (i / 4.0) * 2 * M_PI / teeth - M_PI / teeth / 2;
    const double r = (i % 4 == 1 || i % 4 == 2) ? 46 : 36;
    cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
  }
  cairo_close_path(cr);
  circle(cr, 50, 50, 15);
  // The even-odd rule turns the radius-15 circle in the same path into a hole. The rule stays set
  // on cr after this picture.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  set(cr, kInk);
  cairo_fill(cr);
}

void crown(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  polygon(cr, {{12, 74}, {8, 30}, {31, 50}, {50, 18}, {69, 50}, {92, 30}, {88, 74}});
  set(cr, kGold);
  cairo_fill(cr);
  roundRect(cr, 12, 76, 76, 12, 3);
  set(cr, {0xC98C06});
  cairo_fill(cr);
  // The balls sit 2 units above the three peaks of the polygon, so they cap the points.
  for (auto [x, y] : {std::pair{8.0, 28.0}, {50.0, 16.0}, {92.0, 28.0}}) circle(cr, x, y, 6);
  set(cr, kGold);
  cairo_fill(cr);
  circle(cr, 50, 58, 6);
  set(cr, kRed);
  cairo_fill(cr);
}

void podium(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  set(cr, kInk);
  // The three blocks are filled in one go. The middle one is tallest, and all three share the
  // bottom edge at 90.
  roundRect(cr, 10, 52, 24, 38, 3);
  roundRect(cr, 38, 36, 24, 54, 3);
  roundRect(cr, 66, 62, 24, 28, 3);
  cairo_fill(cr);
  star(cr, 50, 20, 13, 5.5);
  set(cr, kGold);
  cairo_fill(cr);
}

void moreGames(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  const Rgb colours[] = {kYellow, kRed, kRed, kYellow};
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row, giving a 2 × 2 grid centred at 30 and 70. The
    // colour list puts yellow on one diagonal and red on the other.
    circle(cr, 30 + 40 * (i % 2), 30 + 40 * (i / 2), 17);
    set(cr, colours[i]);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    set(cr, kInk);
    cairo_stroke(cr);
  }
}

// The sound setting: a speaker with waves, or with a cross when off.
Painter speaker(bool on) {
  return [on](cairo_t* cr, double w, double h) {
    cairo_scale(cr, w / 100, h / 100);
    set(cr, kWhite);
    polygon(cr, {{12, 38}, {28, 38}, {50, 18}, {50, 82}, {28, 62}, {12, 62}});
    cairo_fill(cr);
    // Round caps apply to both the wave arcs and the cross strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 7);
    if (on) {
      // Both waves span ±45° around (52, 50), just right of the cone's mouth at x = 50.
      for (double r : {14.0, 27.0}) {
        cairo_arc(cr, 52, 50, r, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
      }
    } else {
      set(cr, {0xFF6B6B});
      cairo_move_to(cr, 62, 36);
      cairo_line_to(cr, 86, 64);
      cairo_move_to(cr, 86, 36);
      cairo_line_to(cr, 62, 64);
      cairo_stroke(cr);
    }
  };
}

// The CPU's strength: four rising bars, the first n of them lit.
Painter level(int n) {
  return [n](cairo_t* cr, double w, double h) {
    cairo_scale(cr, w / 100, h / 100);
    for (int i = 0; i < 4; ++i) {
      // Bars grow 22, 42, 62 and 82 units tall, all ending at y = 92, at x 8, 30, 52 and 74. The
      // bars with index below n are gold.
      const double bh = 22 + 20 * i;
      roundRect(cr, 8 + 22 * i, 92 - bh, 18, bh, 3);
      set(cr, i < n ? kGold : Rgb{0xFFFFFF, 0.35});
      cairo_fill(cr);
    }
  };
}

}  // namespace

std::vector<Picture> menuPictures() {
  // A drawScale of 0 asks for no separate drawn copy. Larger canvases get smaller scales, for
  // example 0.225 for the 640-unit Niveau4.
  return {
      {"Menu2", 360, 480, 0, background},
      {"Bouton4", 180, 180, 0, squareButton({0xF4F6FA}, kBlue)},
      {"Bouton4R", 180, 180, 0, squareButton({0xC3D5F4}, kRed)},
      {"Bouton5", 300, 200, 2, flagBackdrop},
      {"Choix", 220, 160, 0, marker},
      {"Joueur1R", 220, 220, 0.5, player(kRed)},
      {"Joueur1J", 220, 220, 0.5, player(kYellow)},
      {"Joueur2", 220, 220, 0.5, twoPlayers},
      {"Planete", 220, 220, 0.5, planet},
      {"Parametre", 512, 512, 0.3, gear},
      {"Couronne", 120, 120, 0, crown},
      {"Classement", 512, 512, 0.3, podium},
      {"Jeux", 180, 180, 0, moreGames},
      {"SonOK", 720, 720, 0.2, speaker(true)},
      {"SonKO", 720, 720, 0.2, speaker(false)},
      {"Niveau1", 360, 360, 0.4, level(1)},
      {"Niveau2", 500, 500, 0.3, level(2)},
      {"Niveau3", 500, 500, 0.3, level(3)},
      {"Niveau4", 640, 640, 0.225, level(4)},
  };
}

}  // namespace assets
