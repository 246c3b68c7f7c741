// Pictures of the game scenes: tokens, board, buttons, player pictures, cup, banner.
#include <cmath>

#include "BoardGeometry.h"
#include "Draw.h"

namespace assets {
namespace {

constexpr Rgb kYellow{0xF6C915};
constexpr Rgb kYellowDark{0xC7960A};
constexpr Rgb kRed{0xE03131};
constexpr Rgb kRedDark{0xA61E1E};
constexpr Rgb kBlue{0x2566D9};
constexpr Rgb kBlueDark{0x173F8F};
constexpr Rgb kWhite{0xFFFFFF};

// A token: a disc with a darker rim and an embossed inner ring.
Painter token(Rgb face, Rgb rim) {
  return [face, rim](cairo_t* cr, double w, double) {
    const double c = w / 2;
    const double k = w / kTokenSize;  // token pixels to canvas units
    const double r = kTokenDisc / 2 * k;
    circle(cr, c, c, r);
    set(cr, rim);
    cairo_fill(cr);
    circle(cr, c, c, r - 1.6 * k);
    set(cr, face);
    cairo_fill(cr);
    circle(cr, c, c, r * 0.62);
    cairo_set_line_width(cr, 1.4 * k);
    set(cr, {rim.hex, 0.7});
    cairo_stroke(cr);
    circle(cr, c - r * 0.28, c - r * 0.3, r * 0.16);
    set(cr, {0xFFFFFF, 0.35});
    cairo_fill(cr);
  };
}

// The board: a blue frame with a hole where each cell's token rests; the top
// row opens into a slot so that the token waiting above a column shows. The frame
// starts below the transparent top rows; its corners are only slightly rounded so
// that it covers the corners of the first and last columns' highlights.
void board(cairo_t* cr, double w, double h) {
  const double k = w / kBoardWidth;
  cairo_scale(cr, k, k);
  const double W = kBoardWidth, H = kBoardHeight, top = kBoardClearRows;
  auto holeX = [W](int c) { return W / 2 + holeCentre(c, 1).x; };
  auto holeY = [H](int c, int r) { return H / 2 - holeCentre(c, r).y; };
  const double R = kHoleRadius;
  auto frame = [&] { roundRect(cr, 2, top + 2, W - 4, H - top - 4, 4); };

  cairo_rectangle(cr, 0, top, W, H - top);
  cairo_clip(cr);
  frame();
  set(cr, kBlue);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 3);
  set(cr, kBlueDark);
  cairo_stroke(cr);
  // A darker foot along the bottom of the frame.
  cairo_save(cr);
  frame();
  cairo_clip(cr);
  cairo_rectangle(cr, 0, H - 14 - kBoardBottomBand, W, 14 + kBoardBottomBand);
  set(cr, {kBlueDark.hex, 0.55});
  cairo_fill(cr);
  cairo_restore(cr);

  auto cellPath = [&](int c, int r, double grow) {
    const double x = holeX(c), y = holeY(c, r);
    cairo_new_sub_path(cr);
    if (r == 6) {
      cairo_move_to(cr, x - R - grow, top - 10);
      cairo_line_to(cr, x - R - grow, y);
      cairo_arc_negative(cr, x, y, R + grow, M_PI, 0);
      cairo_line_to(cr, x + R + grow, top - 10);
      cairo_close_path(cr);
    } else {
      cairo_arc(cr, x, y, R + grow, 0, 2 * M_PI);
      cairo_close_path(cr);
    }
  };
  // Rims, then the holes punched through.
  for (int c = 1; c <= 7; ++c)
    for (int r = 1; r <= 6; ++r) cellPath(c, r, 3.5);
  set(cr, kBlueDark);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (int c = 1; c <= 7; ++c)
    for (int r = 1; r <= 6; ++r) cellPath(c, r, 0);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  (void)h;
}

// A player's default picture: a silhouette on the player's colour. Only the
// round window of the top panel shows, so the figure stays within a circle.
Painter person(Rgb back, Rgb figure) {
  return [back, figure](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    set(cr, back);
    cairo_fill(cr);
    cairo_scale(cr, w / 100, h / 100);
    set(cr, figure);
    circle(cr, 50, 39, 16.5);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 92);
    cairo_scale(cr, 31, 30);
    cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_fill(cr);
  };
}

// A pill-shaped button with a light top band and a white edge.
Painter pill(Rgb face, Rgb light) {
  return [face, light](cairo_t* cr, double w, double h) {
    const double r = h * 0.32;
    roundRect(cr, 6, 6, w - 12, h - 12, r);
    set(cr, face);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, h * 0.48);
    set(cr, light);
    cairo_fill(cr);
    cairo_restore(cr);
    roundRect(cr, 6, 6, w - 12, h - 12, r);
    cairo_set_line_width(cr, 8);
    set(cr, kWhite);
    cairo_stroke(cr);
  };
}

// The cup shown for round wins: a gold trophy, narrow enough that a row of cups half a
// column unit apart does not overlap.
void cup(cairo_t* cr, double w, double h) {
  cairo_scale(cr, w / 100, h / 100);
  cairo_translate(cr, 50, 0);
  cairo_scale(cr, 0.8, 1);
  cairo_translate(cr, -50, 0);
  const Rgb gold{0xF4B81C}, dark{0xB9820A};
  // handles
  cairo_set_line_width(cr, 6);
  set(cr, dark);
  cairo_arc(cr, 24, 32, 12, M_PI / 2, 3 * M_PI / 2);
  cairo_stroke(cr);
  cairo_arc_negative(cr, 76, 32, 12, M_PI / 2, -M_PI / 2);
  cairo_stroke(cr);
  // bowl
  cairo_move_to(cr, 20, 14);
  cairo_line_to(cr, 80, 14);
  cairo_curve_to(cr, 80, 48, 66, 62, 50, 62);
  cairo_curve_to(cr, 34, 62, 20, 48, 20, 14);
  cairo_close_path(cr);
  set(cr, gold);
  cairo_fill(cr);
  // stem and base
  cairo_rectangle(cr, 45, 61, 10, 16);
  set(cr, dark);
  cairo_fill(cr);
  roundRect(cr, 30, 76, 40, 8, 2);
  set(cr, gold);
  cairo_fill(cr);
  roundRect(cr, 24, 84, 52, 10, 2.5);
  set(cr, dark);
  cairo_fill(cr);
  // shine and star
  cairo_rectangle(cr, 28, 18, 6, 26);
  set(cr, {0xFFFFFF, 0.45});
  cairo_fill(cr);
  star(cr, 52, 34, 11, 4.6);
  set(cr, {0xFFF3B0});
  cairo_fill(cr);
}

// The banner behind the level and round captions (black text on it).
void banner(cairo_t* cr, double w, double h) {
  roundRect(cr, 6, 6, w - 12, h - 12, 36);
  set(cr, {0xFFF6DC});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 10);
  set(cr, kRed);
  cairo_stroke(cr);
  roundRect(cr, 20, 20, w - 40, h - 40, 24);
  cairo_set_line_width(cr, 2.5);
  set(cr, {kRed.hex, 0.55});
  cairo_stroke(cr);
}

}  // namespace

std::vector<Picture> gamePictures() {
  return {
      {"JetonJaune", kTokenSize, kTokenSize, 3, token(kYellow, kYellowDark)},
      {"JetonRouge", kTokenSize, kTokenSize, 3, token(kRed, kRedDark)},
      {"Plateau", kBoardWidth, kBoardHeight, 2, board},
      {"Bouton1", 640, 208, 0.5, pill(kBlue, {0x3A7FEA})},
      {"Bouton1R", 640, 208, 0.5, pill(kRed, {0xEA4C4C})},
      {"PersonneJ", 280, 280, 0.5, person(kYellow, {0xFFFFFF, 0.92})},
      {"PersonneR", 280, 280, 0.5, person(kRed, {0xFFFFFF, 0.92})},
      {"Manche", 960, 960, 0.1, cup},
      {"Bouton6R", 640, 200, 0, banner},
  };
}

}  // namespace assets
