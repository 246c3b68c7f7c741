#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// A 2D path of move, line and arc steps, in the node's coordinates (y up).
class Path {
public:
    /// One step of the path.
    struct Element {
        enum class Type { MoveTo, LineTo, Arc, Close };
        Type type;
        Point point;           ///< MoveTo/LineTo target; Arc centre
        double radius = 0;     ///< Arc only
        double startAngle = 0; ///< Arc only, radians from +x, counter-clockwise
        double endAngle = 0;   ///< Arc only
        bool clockwise = false;///< Arc only: direction on screen (y up)
    };

    /// Starts a new subpath at (x, y).
    void moveTo(double x, double y);
    /// A straight line from the current point to (x, y).
    void lineTo(double x, double y);
    /// An arc of a circle; a straight line first joins the current point (if any) to the
    /// arc's start. `clockwise` as seen on screen with y up.
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle,
                bool clockwise);
    /// Closes the current subpath with a line back to its start.
    void closeSubpath();

    /// The steps in order.
    const std::vector<Element>& elements() const { return elements_; }
    /// True when the path has no steps.
    bool empty() const { return elements_.empty(); }
    /// The path as polylines (one per subpath, arcs cut into segments of at most
    /// `maxAngleStep` radians); `closed[i]` tells whether subpath i was closed.
    std::vector<std::vector<Point>> flatten(std::vector<bool>& closed,
                                            double maxAngleStep = 0.1) const;
    /// The signed angle an arc turns through from start to end: negative when clockwise
    /// (y up), in (-2π, 0] clockwise and [0, 2π) counter-clockwise.
    static double arcSweep(double startAngle, double endAngle, bool clockwise);
    /// Bounding box of the flattened path.
    Rect bounds() const;

private:
    std::vector<Element> elements_;
};

class ShapeNode;
/// Shared handle to a shape.
using ShapeNodePtr = std::shared_ptr<ShapeNode>;

/// A path drawn with a fill (even-odd rule by default) and a stroke.
class ShapeNode : public Node {
public:
    /// A shape of the given path; white stroke of width 1, no fill.
    static ShapeNodePtr create(Path path = {});

    std::string kind() const override { return "shape"; }

    /// The path.
    const Path& path() const { return path_; }
    /// Replaces the path.
    void setPath(Path p);
    /// Stroke width in points (0: no stroke).
    double lineWidth() const { return lineWidth_; }
    /// Sets the stroke width.
    void setLineWidth(double w);
    /// Stroke colour.
    Color strokeColor() const { return strokeColor_; }
    /// Sets the stroke colour.
    void setStrokeColor(Color c);
    /// Fill colour of the closed parts (clear: no fill).
    Color fillColor() const { return fillColor_; }
    /// Sets the fill colour.
    void setFillColor(Color c);
    /// True: even-odd fill rule (rings cut windows); false: non-zero winding.
    bool evenOddFill() const { return evenOdd_; }
    /// Sets the fill rule.
    void setEvenOddFill(bool e);
    /// Increases whenever the path or the style changes (for the renderer's cache).
    std::uint64_t revision() const { return revision_; }

private:
    Path path_;
    double lineWidth_ = 1;
    Color strokeColor_ = Color::white();
    Color fillColor_ = Color::clear();
    bool evenOdd_ = true;
    std::uint64_t revision_ = 0;

    void changed() {
        ++revision_;
        markVisibleChange();
    }
};

}  // namespace platform
