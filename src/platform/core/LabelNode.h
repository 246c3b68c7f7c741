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
    /// Increases whenever anything that changes the rendered text changes (for caches).
    std::uint64_t revision() const { return revision_; }

private:
    std::string text_;
    std::string fontName_;
    double fontSize_ = 32;
    Color fontColor_ = Color::white();
    HorizontalAlignment hAlign_ = HorizontalAlignment::Center;
    VerticalAlignment vAlign_ = VerticalAlignment::Baseline;
    std::uint64_t revision_ = 0;

    void changed() {
        ++revision_;
        markVisibleChange();
    }
};

}  // namespace platform
