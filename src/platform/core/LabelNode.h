#pragma once

#include "platform/core/Node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class LabelNode;
/// Shared handle to a label.
using LabelNodePtr = std::shared_ptr<LabelNode>;

/// One line of text in a named font. A font size <= 0 draws nothing.
class LabelNode : public Node {
public:
    /// Where the text sits horizontally relative to the node's position.
    enum class HorizontalAlignment { Center, Left, Right };
    /// Where the text sits vertically relative to the node's position.
    enum class VerticalAlignment { Baseline, Center, Top, Bottom };

    /// A label in the named font (the backend maps the game's font names to installed fonts),
    /// size 32, white, centred on its baseline, with no text.
    static LabelNodePtr create(const std::string& fontName);

    std::string kind() const override { return "label"; }

    /// The text shown.
    const std::string& text() const { return text_; }
    /// Sets the text.
    void setText(std::string t);
    /// The game's font name.
    const std::string& fontName() const { return fontName_; }
    /// Sets the font name.
    void setFontName(std::string f);
    /// Font size in points.
    double fontSize() const { return fontSize_; }
    /// Sets the font size.
    void setFontSize(double s);
    /// Text colour.
    Color fontColor() const { return fontColor_; }
    /// Sets the text colour.
    void setFontColor(Color c);
    /// Horizontal alignment.
    HorizontalAlignment horizontalAlignment() const { return hAlign_; }
    /// Sets the horizontal alignment.
    void setHorizontalAlignment(HorizontalAlignment a);
    /// Vertical alignment.
    VerticalAlignment verticalAlignment() const { return vAlign_; }
    /// Sets the vertical alignment.
    void setVerticalAlignment(VerticalAlignment a);
    /// Keeps the text inside `box`, a rectangle in the label's own coordinates (points, y up,
    /// the anchor at the origin), as a text field keeps what is typed: the text keeps its size
    /// (it is never drawn smaller to fit the view), text wider than the box is moved until its
    /// end shows at the box's edge (the right one, or the left for a line that reads right to
    /// left), and whatever then lies outside the box is not drawn. A box of no area lets the
    /// text go anywhere again.
    void setTextBox(Rect box);
    /// The box the text is kept in (see setTextBox); of no area when there is none.
    Rect textBox() const { return textBox_; }
    /// True when the text is kept in a box.
    bool hasTextBox() const { return textBox_.size.width > 0 && textBox_.size.height > 0; }
    /// Increases whenever anything that changes the rendered text changes (for caches).
    std::uint64_t revision() const { return revision_; }

private:
    std::string text_;
    std::string fontName_;
    double fontSize_ = 32;
    Color fontColor_ = Color::white();
    HorizontalAlignment hAlign_ = HorizontalAlignment::Center;
    VerticalAlignment vAlign_ = VerticalAlignment::Baseline;
    Rect textBox_;
    std::uint64_t revision_ = 0;

    void changed() {
        ++revision_;
        markVisibleChange();
    }
};

}  // namespace platform
