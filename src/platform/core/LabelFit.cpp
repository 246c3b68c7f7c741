/*
 * Decides where a label's text is drawn and at what pixel size. labelInView gathers the installed
 * TextMeasurer, the label's anchor and axes in scene coordinates, and the visible scene rectangle,
 * then calls fitLabel. fitLabel measures the text at its natural pixel size and positions it with
 * alignedFrame. It then either confines the text to its text box with keepInBox, or shrinks it by
 * fitFactor so that it ends inside the visible area. Without an installed measurer or a scene,
 * labelInView reports nothing drawn.
 */
#include "platform/core/LabelFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/LabelNode.h"
#include "platform/core/View.h"

namespace platform {

namespace {

std::shared_ptr<TextMeasurer>& installed() {
    static std::shared_ptr<TextMeasurer> m;
    return m;
}

// Drawn pixel sizes beyond this are not drawn at all.
constexpr long kLargestPixelSize = 2000;

}  // namespace

void setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) { installed() = std::move(measurer); }
TextMeasurer* textMeasurer() { return installed().get(); }

// Pixel metrics become label units by dividing by pixelsPerUnit. With height 40, ascent 30 and 2
// pixels per unit, a baseline-aligned frame runs from y -5 to 15, the baseline on the anchor. With
// width 100, a centred frame runs from x -50 to 50.
LabelFrame alignedFrame(const LabelNode& label, const TextMetrics& text, double pixelsPerUnit) {
    LabelFrame f;
    // A zero, negative or NaN scale, or empty metrics, yield the default frame, whose pixelSize of
    // 0 reads as empty.
    if (!(pixelsPerUnit > 0) || text.width <= 0 || text.height <= 0) return f;
    const double w = text.width / pixelsPerUnit, h = text.height / pixelsPerUnit;
    const double ascent = text.ascent / pixelsPerUnit;
    switch (label.horizontalAlignment()) {
    case LabelNode::HorizontalAlignment::Center: f.x0 = -w / 2; break;
    case LabelNode::HorizontalAlignment::Left: f.x0 = 0; break;
    case LabelNode::HorizontalAlignment::Right: f.x0 = -w; break;
    }
    double top = ascent;
    switch (label.verticalAlignment()) {
    case LabelNode::VerticalAlignment::Baseline: top = ascent; break;
    case LabelNode::VerticalAlignment::Center: top = h / 2; break;
    case LabelNode::VerticalAlignment::Top: top = 0; break;
    case LabelNode::VerticalAlignment::Bottom: top = h; break;
    }
    f.x1 = f.x0 + w;
    f.y0 = top - h;
    f.y1 = top;
    return f;
}

double fitFactor(const LabelFrame& frame, const LabelPlacement& placement, const Rect& visible) {
    // Along each axis a corner sits at anchor + s * q for the factor s: the bound it crosses
    // at s = 1 gives the largest s that keeps it in.
    constexpr double kSlack = 1e-6;
    const double lo[2] = {visible.origin.x, visible.origin.y};
    const double hi[2] = {visible.origin.x + visible.size.width, visible.origin.y + visible.size.height};
    const double anchor[2] = {placement.origin.x, placement.origin.y};
    double s = 1;
    for (double x : {frame.x0, frame.x1})
        for (double y : {frame.y0, frame.y1}) {
            const double q[2] = {x * placement.xAxis.x + y * placement.yAxis.x,
                                 x * placement.xAxis.y + y * placement.yAxis.y};
            for (int axis = 0; axis < 2; ++axis) {
                const double a = anchor[axis];
                // If the anchor lies outside the visible range on this axis, no shrinking about it
                // can bring a corner in, so that axis is left alone.
                if (a < lo[axis] - kSlack || a > hi[axis] + kSlack) continue;
                // Anchor 90 in a range 0..100 with a corner offset of 20 gives s = 10/20 = 0.5. On
                // the low side, anchor 10 with offset -40 gives s = -10/-40 = 0.25.
                if (a + q[axis] > hi[axis] + kSlack) s = std::min(s, (hi[axis] - a) / q[axis]);
                if (a + q[axis] < lo[axis] - kSlack) s = std::min(s, (lo[axis] - a) / q[axis]);
            }
        }
    return std::clamp(s, 0.0, 1.0);
}

LabelFrame LabelFrame::shown() const {
    if (!clipped) return *this;
    LabelFrame s = *this;
    // Intersects the frame with its clip. labelInView calls this only after fitLabel's result has
    // passed empty(), so the intersection is not inverted there.
    s.x0 = std::max(x0, cx0);
    s.y0 = std::max(y0, cy0);
    s.x1 = std::min(x1, cx1);
    s.y1 = std::min(y1, cy1);
    s.clipped = false;
    return s;
}

// Box 0..100, left to right: frame 0..150 is too wide, so it moves by -50 to -50..100 and shows
// its end. Frame -20..60 fits, so it moves by 20 to 0..80. The frame is always clipped to the box.
LabelFrame keepInBox(LabelFrame f, const Rect& box, bool rightToLeft) {
    const double left = box.origin.x, right = box.origin.x + box.size.width;
    const bool fits = f.x1 - f.x0 <= right - left;
    double dx = 0;
    if (rightToLeft) {
        if (f.x0 < left) dx = left - f.x0;
        if (f.x1 + dx > right && fits) dx = right - f.x1;
    } else {
        if (f.x1 > right) dx = right - f.x1;
        if (f.x0 + dx < left && fits) dx = left - f.x0;
    }
    f.x0 += dx;
    f.x1 += dx;
    f.clipped = true;
    f.cx0 = left;
    f.cy0 = box.origin.y;
    f.cx1 = right;
    f.cy1 = box.origin.y + box.size.height;
    return f;
}

LabelFrame fitLabel(const LabelNode& label, double pixelsPerUnit, const LabelPlacement& placement,
                    const Rect& visible, const std::function<TextMetrics(int pixelSize)>& measure) {
    const double wanted = label.fontSize() * pixelsPerUnit;
    if (label.fontSize() <= 0 || label.text().empty() || !(pixelsPerUnit > 0) || !std::isfinite(wanted))
        return {};
    // The natural size is rounded to whole pixels. Anything below 1 or above 2000 pixels draws
    // nothing.
    const long natural = std::lround(wanted);
    if (natural < 1 || natural > kLargestPixelSize) return {};
    const TextMetrics text = measure(static_cast<int>(natural));
    LabelFrame f = alignedFrame(label, text, pixelsPerUnit);
    f.pixelSize = static_cast<int>(natural);
    // A boxed label keeps its natural size whatever the visible area is; only keepInBox moves it.
    if (label.hasTextBox()) {
        f = keepInBox(f, label.textBox(), text.rightToLeft);
        return f.empty() ? LabelFrame{} : f;
    }
    if (f.empty()) return {};
    const double s = fitFactor(f, placement, visible);
    if (s >= 1) return f;
    const double naturalHeight = f.y1 - f.y0;
    // Natural 40 pixels and s 0.5 give 20 pixels. The result is floored so that it errs small, and
    // it is never below 1 pixel.
    const int smaller = std::max(1, static_cast<int>(std::floor(natural * s)));
    f = alignedFrame(label, measure(smaller), pixelsPerUnit);
    f.pixelSize = smaller;
    if (f.empty()) return {};
    // Glyphs do not shrink exactly in proportion: what is left over goes by scaling.
    const double rest = fitFactor(f, placement, visible);
    f.x0 *= rest;
    f.x1 *= rest;
    f.y0 *= rest;
    f.y1 *= rest;
    f.scale = (f.y1 - f.y0) / naturalHeight;
    return f;
}

// Inverts the aspect fill: the visible scene rectangle starts at minus the offset over the scale
// and spans the view's size over the scale. When the scale is not positive, the whole scene size
// is returned.
Rect visibleSceneRect(const View& view) {
    const Scene* scene = view.scene();
    const Size s = scene ? scene->size() : view.size();
    const AspectFill fill = aspectFill(s, view.size());
    if (!(fill.scale > 0)) return {{0, 0}, s};
    return {{-fill.offsetX / fill.scale, -fill.offsetY / fill.scale},
            {view.size().width / fill.scale, view.size().height / fill.scale}};
}

LabelInView labelInView(const View& view, const LabelNode& label) {
    LabelInView out;
    TextMeasurer* measurer = textMeasurer();
    const Scene* scene = view.scene();
    if (!measurer || !scene) return out;
    // The label must belong to the view's current scene. A label detached from it, or in another
    // tree, is reported as not drawn.
    const Node* root = &label;
    while (root->parent()) root = root->parent();
    if (root != scene) return out;
    const Size s = scene->size();
    const double scale = aspectFill(s, view.size()).scale;
    LabelPlacement p;
    p.origin = label.convertToScene({0, 0});
    const Point x = label.convertToScene({1, 0}), y = label.convertToScene({0, 1});
    p.xAxis = {x.x - p.origin.x, x.y - p.origin.y};
    p.yAxis = {y.x - p.origin.x, y.y - p.origin.y};
    // Pixels per label unit equal the fill scale times the length of the label's y axis in scene
    // points, so scaling by the label's parents changes its pixel size.
    const double k = scale * std::hypot(p.yAxis.x, p.yAxis.y);
    const LabelFrame fitted = fitLabel(label, k, p, visibleSceneRect(view), [&](int px) {
        return measurer->measure(label.fontName(), label.text(), px);
    });
    if (fitted.empty()) return out;
    const LabelFrame f = fitted.shown();
    // The four corners of the shown frame are mapped through the placement, and their bounding box
    // is taken. A rotated label therefore yields the axis-aligned rectangle that encloses it.
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (double fx : {f.x0, f.x1})
        for (double fy : {f.y0, f.y1}) {
            const double cx = p.origin.x + fx * p.xAxis.x + fy * p.yAxis.x;
            const double cy = p.origin.y + fx * p.xAxis.y + fy * p.yAxis.y;
            left = std::min(left, cx);
            right = std::max(right, cx);
            bottom = std::min(bottom, cy);
            top = std::max(top, cy);
        }
    out.drawn = true;
    out.frame = {{left, bottom}, {right - left, top - bottom}};
    out.scale = f.scale;
    out.clipped = f.x0 > fitted.x0 || f.x1 < fitted.x1 || f.y0 > fitted.y0 || f.y1 < fitted.y1;
    return out;
}

}  // namespace platform
