#pragma once
// A 2D affine transform from a node's coordinates to window pixels.

#include <cmath>

#include "platform/core/Geometry.h"

namespace platform::sdl {

/// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    /// The transformed point.
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This transform applied after `inner` (inner first).
    Affine operator*(const Affine& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
                a * inner.c + c * inner.d, b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    /// A node's own transform: translate, then rotate, then scale (applied scale first).
    static Affine node(Point position, double rotation, double xScale, double yScale) {
        const double cs = std::cos(rotation), sn = std::sin(rotation);
        return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, position.x, position.y};
    }
    /// True when the transform keeps rectangles axis-aligned (no rotation or skew).
    bool axisAligned() const { return std::abs(b) < 1e-9 && std::abs(c) < 1e-9; }
    /// True when every coefficient is a finite number.
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(tx) && std::isfinite(ty);
    }
    /// Length in pixels of one unit along the local y axis.
    double yUnit() const { return std::hypot(c, d); }
};

}  // namespace platform::sdl
