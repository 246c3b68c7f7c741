#pragma once

#include "platform/core/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

/// A modal alert shown inside the view: a title, a message and buttons answered by index.
/// While it is open it takes every touch; the scene behind it keeps running.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    /// Called with the index of the pressed button, after the alert has closed.
    std::function<void(int index)> onAnswer;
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
};

/// Lays out an alert centred in a view of `viewSize`; buttons side by side when there are
/// two, stacked otherwise.
AlertLayout layoutAlert(const Alert& alert, Size viewSize);

}  // namespace platform
