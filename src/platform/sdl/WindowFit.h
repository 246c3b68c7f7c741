#pragma once
// Where the view goes in a window of any size: fitted whole, centred, with bars around it.
// Pure arithmetic, shared by the drawing and by the mouse, so that both agree to the pixel.

#include <optional>

#include "platform/core/Geometry.h"

namespace platform::sdl {

/// The view's rectangle in a window, in whole pixels (x, y from the window's top-left).
struct ViewPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    /// True when the window pixel (px, py) lies inside the view.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

/// The view of `view` points scaled to fit `window` pixels whole (the smaller of the two
/// ratios), centred; the rest of the window is left for bars. Empty sizes give an empty rect.
ViewPlacement fitView(Size view, Size window);

/// The scene point under a window point: through the fit of the view into the window, then
/// the aspect-fill of the scene into the view. Nothing when the point lies on a bar.
std::optional<Point> windowToScene(Point windowPoint, Size window, Size view, Size scene);

/// The same without the bar check: a finger that went down on the view and slides onto a
/// bar is still followed (its scene point then lies outside the scene).
Point windowToSceneUnbounded(Point windowPoint, Size window, Size view, Size scene);

/// The smallest window that keeps the view usable: half its size, at least 160 pixels a side.
Size minimumWindowSize(Size view);

}  // namespace platform::sdl
