#pragma once
// Where the game puts the board picture and its tokens, so that the board's
// holes can be drawn exactly where tokens come to rest.
//
// A game scene places the board picture at (4 UC, MH/2 + 5 UR) with its own
// scale, and every token at its column's x with another scale; a dropped token
// rests on its column floor or on the token below, its body being the full
// height of the token picture. Converted into board-picture pixels these rest
// places barely move from one screen size to another, so the holes are drawn
// at their mean over the usual screen sizes.

#include <array>
#include <cmath>

namespace assets {

/// Size in pixels of the token pictures "JetonJaune"/"JetonRouge" (square).
/// Its height is the token's physics height, hence the stacking step.
inline constexpr int kTokenSize = 35;
/// Diameter of the coloured disc inside the token picture, in token pixels.
inline constexpr double kTokenDisc = 30.0;
/// The board's frame is 384 x 330 board pixels plus bands that make it cover a highlighted
/// column wholly on every usual screen: the highlights span the screen's width, reach up to
/// 5 pixels above the frame's top on some screens and 9 below its bottom on the smallest.
/// The frame is widened by kBoardSideBand on each side and lengthened by kBoardTopBand and
/// kBoardBottomBand; the centred picture keeps its holes in place with transparent rows
/// above the frame that even out the two bands.
inline constexpr int kBoardSideBand = 5;
inline constexpr int kBoardTopBand = 12;
inline constexpr int kBoardBottomBand = 12;
/// Size in pixels of the board picture "Plateau".
inline constexpr int kBoardWidth = 384 + 2 * kBoardSideBand;
inline constexpr int kBoardHeight = 330 + 2 * kBoardBottomBand;
/// Transparent rows of the board picture above its frame.
inline constexpr int kBoardClearRows = kBoardBottomBand - kBoardTopBand;
/// Radius of the board's holes in board pixels.
inline constexpr double kHoleRadius = 20.5;
/// Extra room between resting bodies that the physics leaves per contact, in
/// scene points (the rigid-body solver keeps shapes a hair apart).
inline constexpr double kContactGap = 0.0;

/// The layout units of a game scene for a stored screen size (long side L,
/// short side W), computed as the game does in single precision.
struct Layout {
  float MH = 0, UR = 0, UC = 0, E = 0;
  float C1 = 0, C2 = 0, C3 = 0, C4 = 0;
  float sigma() const { return C1 + C2 + C3; }
};

inline Layout layoutFor(int longSide, int shortSide) {
  Layout l;
  l.MH = longSide > 1000 ? 66.0f : 32.0f;
  l.UR = (static_cast<float>(longSide) - l.MH) / 10.0f;
  l.UC = static_cast<float>(shortSide) / 8.0f;
  if (shortSide > 300) {
    if (longSide > 490) l.C1 = l.UC;
    if (shortSide > 350) l = Layout{l.MH, l.UR, l.UC, 0, 0, l.UC, 0, 0};
    if (shortSide > 400) l = Layout{l.MH, l.UR, l.UC, 0, 0, 0, l.UC, 0};
    if (shortSide > 500) l = Layout{l.MH, l.UR, l.UC, 0, 0, 0, 0, l.UC};
  }
  const float a = static_cast<float>(static_cast<float>(longSide) / 400.0f * 0.775);
  const float b = static_cast<float>(static_cast<float>(shortSide) / 600.0f * 0.775);
  l.E = a > b ? a : b;
  return l;
}

/// Scale of the board picture.
inline double boardScale(const Layout& l) {
  return 0.9 * l.E - 0.0042 * l.C1 - 0.0043 * l.C2 - 0.0043 * l.C3 + 0.002 * l.C4;
}
/// Centre of the board picture in scene points.
inline double boardX(const Layout& l) { return 4.0 * l.UC; }
inline double boardY(const Layout& l) { return 0.5 * l.MH + 5.0 * l.UR; }
/// Scale of a token.
inline double tokenScale(const Layout& l) {
  return 1.39 * l.E - 0.0065 * l.C1 - 0.00675 * l.C2 - 0.007 * l.C3 + 0.0026 * l.C4;
}
/// x of the tokens of column c (1..7) in scene points.
inline double tokenX(const Layout& l, int c) {
  static constexpr std::array<std::array<double, 3>, 7> k{{{0.68, 0.05, 0.05},
                                                           {1.78, 0.04, 0.04},
                                                           {2.88, 0.02, 0.02},
                                                           {3.99, 0.0, 0.02},
                                                           {5.10, 0.0, 0.01},
                                                           {6.21, -0.03, -0.01},
                                                           {7.32, -0.04, -0.02}}};
  const auto& row = k[static_cast<size_t>(c - 1)];
  return row[0] * l.UC + row[1] * l.sigma() + row[2] * l.C4;
}
/// Top face of the column floors, on which the first token of a column rests.
inline double floorTop(const Layout& l) {
  return 2.395 * l.UR + 0.625 * l.sigma() - 0.275 * l.C4;
}
/// y of the centre of a token resting in row r (1..6).
inline double restY(const Layout& l, int r) {
  const double h = kTokenSize * tokenScale(l);
  return floorTop(l) + (r - 0.5) * h + r * kContactGap;
}
/// y of the preview token hanging above its column.
inline double previewY(const Layout& l) {
  return 0.5 * l.MH + 8.0 * l.UR - 0.6 * l.sigma() + 0.4 * l.C4;
}

/// A point in board-picture pixels, origin at the picture's centre, y up.
struct BoardPoint {
  double x = 0, y = 0;
};

/// Where the token of cell (c, r) rests on a screen, in board pixels.
inline BoardPoint cellOnBoard(const Layout& l, int c, int r) {
  const double s = boardScale(l);
  return {(tokenX(l, c) - boardX(l)) / s, (restY(l, r) - boardY(l)) / s};
}

/// The usual screen sizes (long side, short side) the board is fitted to.
inline constexpr std::array<std::array<int, 2>, 6> kScreens{
    {{480, 320}, {568, 320}, {667, 375}, {736, 414}, {1024, 768}, {1366, 1024}}};

/// Centre of the hole of cell (c, r): the mean of the rest places over the usual screens.
inline BoardPoint holeCentre(int c, int r) {
  BoardPoint sum;
  for (const auto& s : kScreens) {
    const BoardPoint p = cellOnBoard(layoutFor(s[0], s[1]), c, r);
    sum.x += p.x;
    sum.y += p.y;
  }
  return {sum.x / kScreens.size(), sum.y / kScreens.size()};
}

}  // namespace assets
