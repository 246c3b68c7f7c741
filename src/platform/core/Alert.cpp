/*
 * Lays out an alert box: a width taken from the view, a title of at most three wrapped lines, and
 * a message whose font shrinks size by size until the whole box fits the view's height. Buttons go
 * in a row or a column along the bottom. layoutAlert measures each text block into lines and
 * heights, and sums padding, title, gap, message and buttons into the box height. It centres the
 * box, then places lines downward from the top inner edge, with y growing upward. All button
 * labels share one font size, shrunk until every label fits, and the last label is bold.
 */
#include "platform/core/Alert.h"

#include <algorithm>
#include <numeric>

#include "platform/core/TextLayout.h"

namespace platform {

namespace {
// The box's width is the smaller of 270 and 80% of the view's width: a 320-wide view gives 256,
// leaving 224 for text after padding.
constexpr double kMaxWidth = 270;
constexpr double kWidthShare = 0.8;  // of the view's width, at most
constexpr double kMargin = 10;       // between the view's edge and the box, at least
constexpr double kPadding = 16;      // between the box's edge (or the buttons) and the text
constexpr double kGap = 8;           // between the title and the message
constexpr double kButtonHeight = 44;
constexpr double kButtonInset = 8;  // between a button's edge and its label
constexpr int kTitleFont = 17, kMessageFont = 13, kSmallestMessageFont = 7;
constexpr int kButtonFont = 17, kSmallestButtonFont = 11;
constexpr std::size_t kTitleLines = 3;

// Lines of one style and their heights.
struct Block {
    TextStyle style;
    std::vector<std::string> lines;
    std::vector<double> heights;
    double height() const { return std::accumulate(heights.begin(), heights.end(), 0.0); }
};

// Each line's height is measured once here, so placing and fitting reuse it.
Block block(TextMeasurer& m, TextStyle style, std::vector<std::string> lines) {
    Block b{std::move(style), std::move(lines), {}};
    for (const std::string& l : b.lines) b.heights.push_back(lineHeight(m, b.style, l));
    return b;
}

// The message's lines: a line of a list holding a name stays one line, the name shortened
// when needed; the rest is wrapped.
std::vector<std::string> messageLines(TextMeasurer& m, const Alert& a, const TextStyle& style, double width) {
    std::vector<std::string> lines;
    const std::string& text = a.message;
    // The <= bound yields one line more than there are newlines, so an empty message gives one
    // empty line and a trailing newline gives an empty last line.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        // Only a name span lying wholly inside this line makes it a line kept whole; the first
        // such span is used.
        auto name = std::find_if(a.names.begin(), a.names.end(), [&](const TextSpan& s) {
            return s.length > 0 && s.at >= start && s.at + s.length <= end;
        });
        std::optional<std::string> one;
        if (name != a.names.end()) {
            const std::string_view v(line);
            const std::size_t at = name->at - start;
            // A line that fits stays as it is; otherwise the name part is shortened with an
            // ellipsis and the text around it is kept, and if that gives nothing the line is
            // wrapped like any other.
            one = lineWidth(m, style, line) <= width
                      ? line
                      : withEllipsis(m, style, v.substr(0, at), v.substr(at, name->length), v.substr(at + name->length), width);
        }
        if (one) {
            lines.push_back(std::move(*one));
        } else {
            for (std::string& l : wrapText(m, style, line, width)) lines.push_back(std::move(l));
        }
        start = end + 1;
    }
    return lines;
}

// The lines of `b` placed from `top` down, centred on `centreX`; returns the bottom.
double place(TextMeasurer& m, const Block& b, double centreX, double top, double width, std::vector<AlertLine>& out) {
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        // The rect is capped at the text width and centred on centreX; top is lowered before the
        // push, so each rect's origin is its lower edge.
        const double w = std::min(width, lineWidth(m, b.style, b.lines[i]));
        top -= b.heights[i];
        out.push_back({b.lines[i], b.style.font, static_cast<double>(b.style.size), {{centreX - w / 2, top}, {w, b.heights[i]}}});
    }
    return top;
}

// The message at the largest size that lets the alert fit `room` (the rest of the alert
// takes `fixed`); at the smallest size, only the lines that fit.
Block fittedMessage(TextMeasurer& m, const Alert& a, double width, double fixed, double room) {
    Block b;
    // Sizes go from 13 down to 7; the first size at which the whole alert fits the room is kept.
    for (int size = kMessageFont; size >= kSmallestMessageFont; --size) {
        b = block(m, {"System", size}, messageLines(m, a, {"System", size}, width));
        if (fixed + b.height() <= room) return b;
    }
    std::size_t count = 0;
    // At 7 points, lines are counted while the running height stays within the room, keeping at
    // least one: room 300, fixed 200 and lines of 40 keep two (240, 280; a third would make 320).
    for (double h = fixed; count < b.lines.size() && h + b.heights[count] <= room; ++count) h += b.heights[count];
    return block(m, b.style, firstLines(m, b.style, b.lines, std::max<std::size_t>(count, 1), width));
}

// Each button's label, at the largest size that lets every label fit its button, shortened
// at the smallest.
std::vector<AlertLine> buttonLabels(TextMeasurer& m, const Alert& a, const std::vector<Rect>& buttons) {
    const std::size_t n = std::min(buttons.size(), a.buttons.size());
    auto font = [&](std::size_t i) { return i + 1 == a.buttons.size() ? "System-Bold" : "System"; };
    int size = kButtonFont;
    // One size is shared by all labels: it shrinks while any label is wider than its button less
    // the insets, never grows back, and stops at 11.
    for (std::size_t i = 0; i < n; ++i)
        while (size > kSmallestButtonFont &&
               lineWidth(m, {font(i), size}, a.buttons[i]) > buttons[i].size.width - 2 * kButtonInset)
            --size;
    std::vector<AlertLine> out;
    for (std::size_t i = 0; i < n; ++i) {
        const TextStyle style{font(i), size};
        const double room = buttons[i].size.width - 2 * kButtonInset;
        std::string text = a.buttons[i];
        // A label still too wide at 11 is shortened with an ellipsis, or becomes the ellipsis
        // alone when shortening gives nothing.
        if (lineWidth(m, style, text) > room) text = withEllipsis(m, style, "", text, "", room).value_or(std::string(kEllipsis));
        const double w = std::min(room, lineWidth(m, style, text)), h = lineHeight(m, style, text);
        const Rect& b = buttons[i];
        out.push_back({text, style.font, static_cast<double>(size),
                       {{b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2}, {w, h}}});
    }
    return out;
}

std::vector<Rect> buttonRects(std::size_t n, const Rect& box) {
    // Any count other than two is stacked upward from the box's bottom edge: three buttons in a
    // box at y 100 sit at 188, 144 and 100.
    std::vector<Rect> out;
    const double x = box.origin.x, y = box.origin.y, width = box.size.width;
    // Two buttons sit side by side on the box's bottom edge, each half the box's width.
    if (n == 2) {
        out.push_back({{x, y}, {width / 2, kButtonHeight}});
        out.push_back({{x + width / 2, y}, {width / 2, kButtonHeight}});
        return out;
    }
    // First button on top, like a list.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({{x, y + kButtonHeight * static_cast<double>(n - 1 - i)}, {width, kButtonHeight}});
    return out;
}
}  // namespace

// Spans of each newline-separated line as offset and length, without the newlines: an empty text
// gives one span {0, 0}, and "a\nb" gives {0, 1} and {2, 1}.
std::vector<TextSpan> eachLine(const std::string& text) {
    std::vector<TextSpan> out;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out.push_back({start, end - start});
        start = end + 1;
    }
    return out;
}

AlertLayout layoutAlert(const Alert& alert, Size view) {
    TextMeasurer& m = measurerOrEstimate();
    AlertLayout l;
    const double width = std::min(kMaxWidth, view.width * kWidthShare);
    const double textWidth = width - 2 * kPadding;
    const std::size_t n = alert.buttons.size();
    // Two buttons take one row; any other count takes one row each, and no buttons take no height.
    const double buttonsH = n == 2 ? kButtonHeight : kButtonHeight * static_cast<double>(n);
    const TextStyle titleStyle{"System-Bold", kTitleFont};
    // A non-empty title is wrapped and cut to at most three lines; an empty title has no lines and
    // no height.
    const Block title =
        block(m, titleStyle, alert.title.empty() ? std::vector<std::string>{}
                                                 : firstLines(m, titleStyle, wrapText(m, titleStyle, alert.title, textWidth),
                                                              kTitleLines, textWidth));
    const bool hasMessage = !alert.message.empty();
    // fixed is everything but the message: padding above and below, the title, the buttons, and
    // the title-message gap only when both are shown.
    const double fixed = 2 * kPadding + title.height() + buttonsH + (hasMessage && !title.lines.empty() ? kGap : 0);
    // The message may use the view's height less a margin at the top and at the bottom.
    const Block message = hasMessage ? fittedMessage(m, alert, textWidth, fixed, view.height - 2 * kMargin)
                                     : Block{{"System", kMessageFont}, {}, {}};
    const double height = fixed + message.height();
    l.box = {{(view.width - width) / 2, (view.height - height) / 2}, {width, height}};
    l.titleFontSize = titleStyle.size;
    l.messageFontSize = message.style.size;
    // Text is placed from the box's top inner edge downward; with y growing upward, that edge is
    // origin.y + height - padding.
    const double centreX = view.width / 2, top = l.box.origin.y + height - kPadding;
    double y = place(m, title, centreX, top, textWidth, l.titleLines);
    l.titleCenter = {centreX, top - title.height() / 2};
    if (!title.lines.empty() && hasMessage) y -= kGap;
    l.messageCenter = {centreX, y - message.height() / 2};
    place(m, message, centreX, y, textWidth, l.messageLines);
    l.buttons = buttonRects(n, l.box);
    l.buttonLabels = buttonLabels(m, alert, l.buttons);
    return l;
}

}  // namespace platform
