#pragma once
// Small drawing helpers over Cairo shared by the picture makers.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace assets {

/// An sRGB colour given as 0xRRGGBB plus an alpha from 0 to 1.
struct Rgb {
  uint32_t hex = 0;
  double a = 1.0;
};

/// Sets the source colour.
void set(cairo_t* cr, Rgb c);
/// Adds a rounded rectangle path.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
/// Adds a full circle path.
void circle(cairo_t* cr, double cx, double cy, double r);
/// Adds a closed path through the given points.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points);
/// Adds a five-pointed star path.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5);
/// Fills the current path with a vertical two-colour gradient.
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);

/// A picture maker draws in logical pixels on a w x h canvas.
using Painter = std::function<void(cairo_t*, double w, double h)>;

/// One picture: the name the game uses, its size (which the game's scales are made
/// for) and, when the game shows it much larger or smaller than that, the scale of the
/// copy the renderer draws instead, written to drawn/ (0: none).
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  double drawScale = 0;
  Painter paint;
};

/// Every picture of the game.
std::vector<Picture> gamePictures();
std::vector<Picture> menuPictures();
std::vector<Picture> flagPictures();

/// Paints the game's icon on a size x size pixel canvas.
void paintIcon(cairo_t* cr, int size);
/// The pixel sizes the icon is drawn at (hicolor theme folders NxN).
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

/// One sound: the name the game uses and its samples (mono, kSampleRate, -1..1).
struct Sound {
  std::string name;
  std::vector<float> samples;
};
inline constexpr int kSampleRate = 22050;
/// Every sound of the game.
std::vector<Sound> allSounds();

}  // namespace assets
