/*
 * Records paths as a list of steps and turns them into polylines on demand. flatten walks the
 * steps and cuts each arc into equal segments, and bounds measures the flattened points. ShapeNode
 * holds a path plus its stroke and fill style. Each style setter bumps the revision and marks a
 * visible change only when the value differs, while setPath always does.
 */
#include "platform/core/ShapeNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {

void Path::moveTo(double x, double y) { elements_.push_back({Element::Type::MoveTo, {x, y}}); }

void Path::lineTo(double x, double y) { elements_.push_back({Element::Type::LineTo, {x, y}}); }

void Path::addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e{Element::Type::Arc, {cx, cy}};
    e.radius = radius;
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
}

void Path::closeSubpath() { elements_.push_back({Element::Type::Close, {}}); }

double Path::arcSweep(double start, double end, bool clockwise) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // Example: start 0, end π/2. Clockwise, the loop turns π/2 into −3π/2; counter-clockwise, it
    // stays π/2. Equal angles give a sweep of 0.
    double sweep = end - start;
    // With y up, clockwise means decreasing angles.
    if (clockwise) {
        while (sweep > 0) sweep -= twoPi;
    } else {
        while (sweep < 0) sweep += twoPi;
    }
    return sweep;
}

std::vector<std::vector<Point>> Path::flatten(std::vector<bool>& closed, double maxAngleStep) const {
    std::vector<std::vector<Point>> out;
    closed.clear();
    // A zero, negative or NaN step falls back to 0.1 rad, so the segment count stays finite.
    if (!(maxAngleStep > 0)) maxAngleStep = 0.1;
    // Tells whether out.back() is a subpath that later lines and arcs extend.
    bool open = false;
    auto startSubpath = [&](Point p) {
        out.push_back({p});
        closed.push_back(false);
        open = true;
    };
    for (const Element& e : elements_) {
        switch (e.type) {
        case Element::Type::MoveTo: startSubpath(e.point); break;
        // A line with no current point starts a subpath at its target instead of drawing a
        // segment.
        case Element::Type::LineTo:
            if (!open) startSubpath(e.point);
            else out.back().push_back(e.point);
            break;
        case Element::Type::Arc: {
            double sweep = arcSweep(e.startAngle, e.endAngle, e.clockwise);
            Point first{e.point.x + e.radius * std::cos(e.startAngle), e.point.y + e.radius * std::sin(e.startAngle)};
            if (!open) startSubpath(first);
            else out.back().push_back(first);  // the joining line
            // Example: a quarter turn (≈1.571 rad) with the 0.1 step gives ceil(15.71) = 16
            // segments. A zero sweep still gets 1 segment, which repeats the first point.
            int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / maxAngleStep)));
            for (int i = 1; i <= steps; ++i) {
                // Each angle is computed from the start, not by adding steps, so the last point
                // lands exactly on start + sweep.
                double a = e.startAngle + sweep * i / steps;
                out.back().push_back({e.point.x + e.radius * std::cos(a), e.point.y + e.radius * std::sin(a)});
            }
            break;
        }
        case Element::Type::Close:
            // A close before any point is ignored.
            if (open) {
                // The closing segment is not added as a point; it is recorded only in closed.
                closed.back() = true;
                // A later line or arc starts a new subpath from the closed one's start.
                Point start = out.back().front();
                open = false;
                out.push_back({start});
                closed.push_back(false);
                open = true;
            }
            break;
        }
    }
    // Drop the empty continuations that closing left behind.
    for (std::size_t i = out.size(); i-- > 0;) {
        if (out[i].size() < 2 && !closed[i]) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
            closed.erase(closed.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return out;
}

Rect Path::bounds() const {
    std::vector<bool> closed;
    auto lines = flatten(closed);
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool any = false;
    for (auto& l : lines)
        for (Point p : l) {
            any = true;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    // A path with no points gives the default Rect.
    if (!any) return {};
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// The style starts from the member defaults, with revision 0.
ShapeNodePtr ShapeNode::create(Path path) {
    auto s = std::make_shared<ShapeNode>();
    s->path_ = std::move(path);
    return s;
}

// Paths are not compared, so every call counts as a change.
void ShapeNode::setPath(Path p) {
    path_ = std::move(p);
    changed();
}
void ShapeNode::setLineWidth(double w) {
    // Equal values leave revision() alone, so setting the same width every frame does not
    // invalidate the renderer's cache.
    if (w != lineWidth_) changed();
    lineWidth_ = w;
}
void ShapeNode::setStrokeColor(Color c) {
    if (c != strokeColor_) changed();
    strokeColor_ = c;
}
void ShapeNode::setFillColor(Color c) {
    if (c != fillColor_) changed();
    fillColor_ = c;
}
void ShapeNode::setEvenOddFill(bool e) {
    if (e != evenOdd_) changed();
    evenOdd_ = e;
}

}  // namespace platform
