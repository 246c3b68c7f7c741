/*
 * Setters of a text label call changed() only when the new value differs from the stored one, so
 * setting the same value again notifies nothing. changed() runs before the member is updated.
 * create stores the font name directly, without calling changed().
 */
#include "platform/core/LabelNode.h"

#include <cmath>

namespace platform {

LabelNodePtr LabelNode::create(const std::string& fontName) {
    auto l = std::make_shared<LabelNode>();
    l->fontName_ = fontName;
    return l;
}

void LabelNode::setText(std::string t) {
    if (t != text_) changed();
    text_ = std::move(t);
}
void LabelNode::setFontName(std::string f) {
    if (f != fontName_) changed();
    fontName_ = std::move(f);
}
void LabelNode::setFontSize(double s) {
    if (s != fontSize_) changed();
    fontSize_ = s;
}
void LabelNode::setFontColor(Color c) {
    if (c != fontColor_) changed();
    fontColor_ = c;
}
void LabelNode::setHorizontalAlignment(HorizontalAlignment a) {
    if (a != hAlign_) changed();
    hAlign_ = a;
}
void LabelNode::setVerticalAlignment(VerticalAlignment a) {
    if (a != vAlign_) changed();
    vAlign_ = a;
}
void LabelNode::setTextBox(Rect box) {
    const bool finite = std::isfinite(box.origin.x) && std::isfinite(box.origin.y) &&
                        std::isfinite(box.size.width) && std::isfinite(box.size.height);
    // A box with any non-finite or non-positive dimension becomes the default Rect, so passing a
    // width of 0 resets a box that was set before to that default.
    if (!finite || !(box.size.width > 0 && box.size.height > 0)) box = {};
    if (box != textBox_) changed();
    textBox_ = box;
}

}  // namespace platform
