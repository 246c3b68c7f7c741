#pragma once
// Where a label's text is drawn. A label whose text would cross the edge of the visible area
// from its anchor is drawn at a smaller size, scaled about its anchor, so that it ends
// inside; a label that fits is drawn as it is. A label that keeps its text in a box (a text
// field) keeps its size instead and shows what lies in its box. The window's drawer and the
// headless dump both use these, so the frame the dump reports is the one the window draws.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

class LabelNode;
class View;

/// A line of text as the backend draws it, in pixels: its box and the distance from its top
/// to its baseline. All zero when it draws nothing.
struct TextMetrics {
    double width = 0, height = 0, ascent = 0;
    /// The line reads right to left (its first strong character does): its end is its left.
    bool rightToLeft = false;
};

/// Measures text as the drawing backend renders it; installed by the backend.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// The text in the game font `font` drawn at `pixelSize` pixels.
    virtual TextMetrics measure(const std::string& font, const std::string& text, int pixelSize) = 0;
    /// Byte offsets in `text` where a new line may start (after a space, between two
    /// ideographs...), ascending, the last one text.size(). The base class breaks after runs of
    /// spaces only.
    virtual std::vector<std::size_t> lineBreaks(const std::string& text);
    /// Byte offsets in `text` where one character as a reader sees it ends and the next
    /// begins (a letter with its accents, an emoji with its modifiers stay whole), ascending,
    /// the last one text.size(). The base class keeps code points whole, with the marks and
    /// joiners that follow them, and a flag's two letters together.
    virtual std::vector<std::size_t> characterBreaks(const std::string& text);
};

/// Installs the backend's text measurer (nullptr removes it).
void setTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
/// The installed measurer, or nullptr (then label frames are unknown).
TextMeasurer* textMeasurer();

/// Where a label's own coordinates land in a drawing frame: its anchor, and the images of
/// its unit x and y vectors. Any frame will do, y up or y down, as long as the visible area
/// is given in it too.
struct LabelPlacement {
    Point origin;
    Point xAxis{1, 0};
    Point yAxis{0, 1};
};

/// How a label is drawn: the pixel size its text is rendered at, and the rectangle the text
/// fills in the label's own coordinates (points, y up, the anchor at the origin).
struct LabelFrame {
    int pixelSize = 0;  ///< 0: the label draws nothing
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double scale = 1;  ///< the drawn text's size over its natural size (1 when it fits)
    /// For a label that keeps its text in a box: only the part of the rectangle inside this
    /// clip (the box, same coordinates) is drawn.
    bool clipped = false;
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    /// True when nothing is drawn.
    bool empty() const {
        if (pixelSize <= 0 || x1 <= x0 || y1 <= y0) return true;
        return clipped && (std::min(x1, cx1) <= std::max(x0, cx0) || std::min(y1, cy1) <= std::max(y0, cy0));
    }
    /// The part of the rectangle that is drawn (all of it unless clipped): x0, y0, x1, y1.
    LabelFrame shown() const;
};

/// The rectangle a text of `text` pixels fills at `pixelsPerUnit` pixels per label unit,
/// placed about the anchor by the label's alignments (pixelSize left 0).
LabelFrame alignedFrame(const LabelNode& label, const TextMetrics& text, double pixelsPerUnit);

/// The largest factor in [0, 1] by which `frame`, scaled about the anchor and placed by
/// `placement`, keeps inside `visible` (its origin the lowest corner, in the placement's
/// frame) on every side the anchor lies inside of; a side the anchor is beyond cannot be
/// reached by shrinking and is left alone.
double fitFactor(const LabelFrame& frame, const LabelPlacement& placement, const Rect& visible);

/// `frame` moved into `box` as a text field keeps what is typed (see LabelNode::setTextBox):
/// a text wider than the box shows its end at the box's edge on that side (the right, or the
/// left for a line that reads `rightToLeft`); one that fits wholly but lies partly outside the
/// box is moved in whole. The box becomes the frame's clip.
LabelFrame keepInBox(LabelFrame frame, const Rect& box, bool rightToLeft = false);

/// The label's drawn frame: its text measured by `measure` at its pixel size (font size x
/// `pixelsPerUnit`, pixels per label unit along its y axis); when that does not fit `visible`
/// (see fitFactor), the text measured at the smaller pixel size the factor gives, and scaled
/// down the rest of the way when rounding left it a little too large. Labels keep their
/// proportions: the whole text is drawn smaller, about its anchor. A label that keeps its
/// text in a box is never made smaller: it is placed in its box (keepInBox).
LabelFrame fitLabel(const LabelNode& label, double pixelsPerUnit, const LabelPlacement& placement,
                    const Rect& visible, const std::function<TextMetrics(int pixelSize)>& measure);

/// The part of the view's scene that the view shows (aspect-fill), in scene points.
Rect visibleSceneRect(const View& view);

/// A label as the view draws it at one pixel per view point (its screenshot's scale), with
/// the installed measurer.
struct LabelInView {
    bool drawn = false;  ///< false: no measurer, not in the view's scene, or nothing to draw
    Rect frame;          ///< the axis-aligned rectangle the text covers, in scene points
    double scale = 1;    ///< the drawn text's size over its font size (1 when it fits)
    bool clipped = false;  ///< true when part of the text is cut off by its box (frame: what shows)
};
/// See LabelInView.
LabelInView labelInView(const View& view, const LabelNode& label);

}  // namespace platform
