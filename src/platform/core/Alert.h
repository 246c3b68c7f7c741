#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// A stretch of a text, in bytes.
struct TextSpan {
    std::size_t at = 0, length = 0;
};

/// A modal alert shown inside the view: a title, a message and buttons answered by index.
/// While it is open it takes every touch; the scene behind it keeps running.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    /// Called with the index of the pressed button, after the alert has closed.
    std::function<void(int index)> onAnswer;
    /// The names of a list the message shows one to a line (players with their rank and
    /// score, achievements), as spans of the message: a line holding one stays one line, its
    /// name shortened with an ellipsis when the line is wider than the box.
    std::vector<TextSpan> names = {};
};

/// Each line of `text` as a span (for an alert whose every line is a name).
std::vector<TextSpan> eachLine(const std::string& text);

/// One line of an alert's text as it is drawn.
struct AlertLine {
    std::string text;  ///< what the line shows (a long name in it shortened)
    std::string font;
    double fontSize = 0;
    Rect frame;  ///< the rectangle the text covers, in the view's points (y up)
};

/// Where an alert's parts are drawn, in scene points of a view of the given size (y up).
/// Shared by the renderer (to draw it) and the view (to hit-test touches on its buttons).
struct AlertLayout {
    Rect box;
    Point titleCenter;
    Point messageCenter;
    double titleFontSize = 0;
    double messageFontSize = 0;
    std::vector<Rect> buttons;
    /// The title's and the message's lines from the top, and each button's label.
    std::vector<AlertLine> titleLines, messageLines, buttonLabels;
};

/// Lays out an alert centred in a view of `viewSize`, its text measured as the backend draws
/// it (see TextLayout.h): the message wrapped to the box's width, the box as high as its text
/// needs within the view, the message drawn smaller (and at the smallest size cut short)
/// when it would not fit; buttons side by side when there are two, stacked otherwise.
AlertLayout layoutAlert(const Alert& alert, Size viewSize);

}  // namespace platform
