#pragma once
// Shape nodes rasterised with Cairo.

#include <SDL.h>

#include "platform/core/ShapeNode.h"
#include "platform/sdl/Affine.h"

namespace platform::sdl {

/// Rasterises a shape's path (even-odd or winding fill, then stroke) through `toPixels`
/// into a surface covering the shape's bounds clipped to `clip`; `placed` receives where
/// the surface goes in pixels. Returns nullptr when nothing would show, and when a point,
/// radius or line width lies absurdly far (many window sizes) beyond `clip`. Straight alpha.
SDL_Surface* rasteriseShape(const ShapeNode& shape, const Affine& toPixels, SDL_Rect clip,
                            SDL_Rect& placed);

/// Rasterises a rounded rectangle of the given pixel size and corner radius, filled.
SDL_Surface* rasteriseRoundedRect(int width, int height, double radius, Color fill);

}  // namespace platform::sdl
