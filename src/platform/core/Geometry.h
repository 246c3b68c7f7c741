#pragma once

#include <cmath>

namespace platform {

/// A point (or vector) in points; scene coordinates have their origin bottom-left, y up.
struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

/// A width and a height in points.
struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

/// An axis-aligned rectangle: origin is its bottom-left corner in y-up coordinates.
struct Rect {
    Point origin;
    Size size;
    /// True when p lies inside the rectangle (edges included).
    bool contains(Point p) const {
        return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y &&
               p.y <= origin.y + size.height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// A colour with red, green, blue and alpha components in 0..1.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    /// A colour from its four components (0..1).
    static constexpr Color rgba(double r, double g, double b, double a) { return {r, g, b, a}; }
    /// Opaque black.
    static constexpr Color black() { return {0, 0, 0, 1}; }
    /// Opaque white.
    static constexpr Color white() { return {1, 1, 1, 1}; }
    /// Fully transparent.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    /// Opaque red.
    static constexpr Color red() { return {1, 0, 0, 1}; }
    /// Opaque green.
    static constexpr Color green() { return {0, 1, 0, 1}; }
    /// Opaque blue.
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    /// Opaque yellow.
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    /// Opaque orange.
    static constexpr Color orange() { return {1, 0.5, 0, 1}; }
    /// Opaque mid grey.
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    /// Opaque dark grey.
    static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    /// Opaque light grey.
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
