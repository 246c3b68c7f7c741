/*
 * Places a view of any size centred in a window, scaled to fit whole, and maps window pixels back
 * through that placement and the scene's aspect-fill to scene points. The drawing and the mouse
 * both call fitView, so they agree on the same rectangle.
 */
#include "platform/sdl/WindowFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/View.h"

namespace platform::sdl {

namespace {
// Rejects NaN, infinite, zero and negative sides, so fitView never divides by zero.
bool usable(Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}
}  // namespace

ViewPlacement fitView(Size view, Size window) {
    if (!usable(view) || !usable(window)) return {};
    // A 400×300 view in a 1000×600 window: min(2.5, 2) gives 2, so the view is 800×600 at x=100,
    // y=0.
    const double scale = std::min(window.width / view.width, window.height / view.height);
    ViewPlacement p;
    p.width = std::clamp(static_cast<int>(std::lround(view.width * scale)), 1, static_cast<int>(window.width));
    p.height = std::clamp(static_cast<int>(std::lround(view.height * scale)), 1, static_cast<int>(window.height));
    p.x = (static_cast<int>(window.width) - p.width) / 2;
    p.y = (static_cast<int>(window.height) - p.height) / 2;
    return p;
}

Point windowToSceneUnbounded(Point w, Size window, Size view, Size scene) {
    const ViewPlacement p = fitView(view, window);
    if (p.width <= 0 || p.height <= 0) return {};
    const AspectFill f = aspectFill(scene, {static_cast<double>(p.width), static_cast<double>(p.height)});
    const double x = (w.x - p.x - f.offsetX) / f.scale;
    const double yDown = (w.y - p.y - f.offsetY) / f.scale;
    // Window y grows downwards and scene y upwards, so it is flipped against the scene's height.
    return {x, scene.height - yDown};
}

std::optional<Point> windowToScene(Point w, Size window, Size view, Size scene) {
    if (!fitView(view, window).contains(w.x, w.y)) return std::nullopt;
    return windowToSceneUnbounded(w, window, view, scene);
}

Size minimumWindowSize(Size view) {
    if (!usable(view)) return {160, 160};
    // A 1000×500 view gives 500×250, and a 200×200 view gives 160×160.
    return {std::max(160.0, std::round(view.width / 2)), std::max(160.0, std::round(view.height / 2))};
}

}  // namespace platform::sdl
