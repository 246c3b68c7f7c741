#include "platform/core/Alert.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kPadding = 16;
constexpr double kTitleFont = 17;
constexpr double kMessageFont = 13;
constexpr double kButtonHeight = 44;
// Without font metrics in the core, a line holds about this many font sizes of text.
constexpr double kAverageGlyphWidth = 0.55;

// Lines of `text` wrapped to `width`; a line break starts a new line.
int lineCount(const std::string& text, double fontSize, double width) {
    const double perLine = std::max(1.0, std::floor(width / (fontSize * kAverageGlyphWidth)));
    int lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines += std::max(1, static_cast<int>(std::ceil(static_cast<double>(end - start) / perLine)));
        start = end + 1;
    }
    return lines;
}
}  // namespace

AlertLayout layoutAlert(const Alert& alert, Size view) {
    AlertLayout l;
    l.titleFontSize = kTitleFont;
    l.messageFontSize = kMessageFont;
    double width = std::min(270.0, view.width * 0.8);
    double textWidth = width - 2 * kPadding;
    double titleH = lineCount(alert.title, kTitleFont, textWidth) * kTitleFont * 1.3;
    double messageH = lineCount(alert.message, kMessageFont, textWidth) * kMessageFont * 1.3;
    std::size_t n = alert.buttons.size();
    bool sideBySide = n == 2;
    double buttonsH = sideBySide ? kButtonHeight : kButtonHeight * static_cast<double>(n);
    double height = kPadding + titleH + (messageH > 0 ? 6 + messageH : 0) + kPadding + buttonsH;
    l.box = {{(view.width - width) / 2, (view.height - height) / 2}, {width, height}};
    double top = l.box.origin.y + height;
    l.titleCenter = {view.width / 2, top - kPadding - titleH / 2};
    l.messageCenter = {view.width / 2, top - kPadding - titleH - 6 - messageH / 2};
    double y = l.box.origin.y;
    if (sideBySide) {
        l.buttons.push_back({{l.box.origin.x, y}, {width / 2, kButtonHeight}});
        l.buttons.push_back({{l.box.origin.x + width / 2, y}, {width / 2, kButtonHeight}});
    } else {
        // First button on top, like a list.
        for (std::size_t i = 0; i < n; ++i)
            l.buttons.push_back(
                {{l.box.origin.x, y + kButtonHeight * static_cast<double>(n - 1 - i)}, {width, kButtonHeight}});
    }
    return l;
}

}  // namespace platform
