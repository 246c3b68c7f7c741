/*
 * Builds a modal sign-in panel as a tree of shape and label nodes under one root raised above the
 * menu, and drives it from touches and text input. From top to bottom, the constructor lays out a
 * title, a wrapped message area, the alias field, a wrapped detail area, and a bottom row with the
 * later and OK buttons. The message and detail labels are made empty, and setLines places them
 * each time their text changes. A refusal about a key covers the message or the detail until a
 * later key is taken, when the covered text comes back. setMessage and setDetail drop any covered
 * text. While busy, confirm, the later button and every text input are ignored, and the field
 * loses its caret.
 */
#include "app/menu/SignInPanel.h"

#include <algorithm>
#include <utility>

#include "app/words/RefusalReasons.h"
#include "app/menu/SignInPanelField.h"
#include "app/menu/TextLines.h"
#include "net/Alias.h"
#include "net/Wire.h"
#include "platform/system/WhiteSpace.h"

namespace app {

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {
constexpr const char* kFont = "System";
constexpr const char* kBoldFont = "System-Bold";
constexpr double kZ = 1000;  // above every node of the menu
constexpr double kRowHeight = 44;
constexpr double kMargin = 12;
constexpr double kTitleHeight = 26;
constexpr double kFieldHeight = 32;
constexpr double kFieldPadding = 6;  // between the field's sides and its text
constexpr double kLineHeight = 1.2;  // in font sizes
// The message (a prompt or a refusal's reason) and the detail wrap in so many lines, in
// smaller type when they need more.
constexpr double kMessageFont = 13;
constexpr double kSmallestMessageFont = 9;
constexpr std::size_t kMessageLines = 4;
constexpr double kDetailFont = 11;
constexpr double kSmallestDetailFont = 7;
constexpr std::size_t kDetailLines = 2;
constexpr double kMessageHeight = kMessageFont * kLineHeight * kMessageLines;
constexpr double kDetailHeight = kDetailFont * kLineHeight * kDetailLines;

// A closed outline through the four corners, starting at the rectangle's origin.
platform::Path rectangle(Rect r) {
    platform::Path p;
    p.moveTo(r.origin.x, r.origin.y);
    p.lineTo(r.origin.x + r.size.width, r.origin.y);
    p.lineTo(r.origin.x + r.size.width, r.origin.y + r.size.height);
    p.lineTo(r.origin.x, r.origin.y + r.size.height);
    p.closeSubpath();
    return p;
}

Point centre(Rect r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }
}  // namespace

SignInPanel::SignInPanel(platform::Size view, const std::string& title, std::string alias,
                         Handlers handlers, int langage)
    : root_(std::make_shared<platform::Node>()), alias_(std::move(alias)),
      handlers_(std::move(handlers)), langage_(langage), words_(signInWords(langage)) {
    root_->setName("SignInPanel");
    root_->setZPosition(kZ);
    // The shade covers the whole view to dim the menu. Boxes sit at z 1, under the labels at z 2.
    box("SignInShade", {{0, 0}, view}, Color::rgba(0, 0, 0, 0.5));
    // At most 300 points wide, narrower on small views: a 320-point view gives 288.
    const double width = std::min(300.0, view.width * 0.9);
    // Sums the rows and the gaps between them: 8 + 26 + 62.4 + 6 + 32 + 4 + 26.4 + 4 + 44 = 212.8
    // points.
    const double height = 8 + kTitleHeight + kMessageHeight + 6 + kFieldHeight + 4 + kDetailHeight + 4 + kRowHeight;
    const Rect panel{{(view.width - width) / 2, (view.height - height) / 2}, {width, height}};
    box("SignInBox", panel, Color::rgba(0.95, 0.95, 0.95, 1));
    const double x = panel.origin.x;
    textWidth_ = width - 2 * kMargin;
    // y starts 8 points below the panel's top and moves downward, since the box's origin is its
    // lower edge, where the buttons sit.
    double y = panel.origin.y + height - 8;
    label("SignInTitle", {view.width / 2, y - kTitleHeight / 2}, 17, title)->setFontName(kBoldFont);
    messageTop_ = y - kTitleHeight;
    // Made at y 0 and font size 0; setMessage at the end of the constructor gives them their text,
    // size and height.
    message_ = lines("SignInMessage", kMessageLines, view.width / 2);
    y = messageTop_ - kMessageHeight - 6;
    const Rect field{{x + kMargin, y - kFieldHeight}, {textWidth_, kFieldHeight}};
    box("SignInFieldBox", field, Color::white());
    field_ = label("SignInField", centre(field), 17, "");
    // A long alias scrolls inside the field at its own size, its end (the caret) in view.
    const double inner = textWidth_ - 2 * kFieldPadding;
    // The text box is relative to the label's position, which is the field's centre, so it fills
    // the field less kFieldPadding on each side.
    field_->setTextBox({{-inner / 2, -kFieldHeight / 2}, {inner, kFieldHeight}});
    detailTop_ = field.origin.y - 4;
    detail_ = lines("SignInDetail", kDetailLines, view.width / 2);
    // OK takes the right half of the bottom row and later the left half; touches are tested
    // against these rectangles.
    ok_ = {{x + width / 2, panel.origin.y}, {width / 2, kRowHeight}};
    later_ = {{x, panel.origin.y}, {width / 2, kRowHeight}};
    box("SignInLaterBox", later_, Color::rgba(0.85, 0.85, 0.85, 1));
    box("SignInOKBox", ok_, Color::rgba(0.8, 0.88, 1, 1));
    label("SignInLater", centre(later_), 17, words_.later);
    label("SignInOK", centre(ok_), 17, words_.ok)->setFontName(kBoldFont);
    // Not busy, so the field shows its caret from the start.
    setMessage(words_.prompt, false);
    setDetail("");
}

platform::LabelNodePtr SignInPanel::label(const std::string& name, Point at, double size,
                                          const std::string& text) {
    auto l = platform::LabelNode::create(kFont);
    l->setName(name);
    l->setText(text);
    l->setFontSize(size);
    l->setFontColor(Color::black());
    l->setVerticalAlignment(platform::LabelNode::VerticalAlignment::Center);
    l->setPosition(at);
    l->setZPosition(2);
    root_->addChild(l);
    return l;
}

platform::NodePtr SignInPanel::box(const std::string& name, Rect r, Color fill) {
    auto s = platform::ShapeNode::create(rectangle(r));
    s->setName(name);
    s->setFillColor(fill);
    s->setStrokeColor(Color::clear());
    s->setZPosition(1);
    root_->addChild(s);
    return s;
}

std::vector<platform::LabelNodePtr> SignInPanel::lines(const std::string& name, std::size_t count,
                                                      double x) {
    std::vector<platform::LabelNodePtr> made;
    for (std::size_t i = 0; i < count; ++i) {
        // The first label takes the bare name, the others a number from 2 up, for example
        // "SignInMessage", "SignInMessage2".
        made.push_back(label(i == 0 ? name : name + std::to_string(i + 1), {x, 0}, 0, ""));
    }
    return made;
}

void SignInPanel::setLines(std::vector<platform::LabelNodePtr>& into, const std::string& text,
                           double size, double smallest, double top, double height, bool centre) {
    // The font size and lines come from fitText, given the inner width, both sizes and the number
    // of labels available.
    const FittedText fitted = fitText(text, textWidth_, size, smallest, into.size());
    const double line = fitted.fontSize * kLineHeight;
    const double used = line * static_cast<double>(fitted.lines.size());
    // Centred text starts lower. Two message lines at 13 use 31.2 of 62.4 points, so the first
    // line's centre is top - 15.6 - 7.8 = top - 23.4.
    double y = top - (centre ? (height - used) / 2 : 0) - line / 2;
    for (std::size_t i = 0; i < into.size(); ++i, y -= line) {
        // Labels beyond the fitted lines are blanked, so the lines of a longer earlier text do not
        // linger.
        const bool shown = i < fitted.lines.size();
        into[i]->setText(shown ? fitted.lines[i] : "");
        into[i]->setFontSize(fitted.fontSize);
        // Only y changes; each label keeps the x it was made with.
        into[i]->setPosition({into[i]->position().x, y});
    }
}

void SignInPanel::setMessage(const std::string& message, bool busy) {
    busy_ = busy;
    // A message set directly drops the covered one, so a later accepted key cannot bring back an
    // older text.
    coveredMessage_.reset();
    showMessage(message);
}

void SignInPanel::setDetail(const std::string& detail) {
    coveredDetail_.reset();
    showDetail(detail);
}

void SignInPanel::showMessage(const std::string& message) {
    messageText_ = message;
    setLines(message_, message, kMessageFont, kSmallestMessageFont, messageTop_, kMessageHeight, true);
    // The caret follows busy_, so the field is redrawn with each message.
    if (field_) showAlias();
}

void SignInPanel::showDetail(const std::string& detail) {
    detailText_ = detail;
    // A detail equal to the message is stored but shown blank, so the same sentence never appears
    // twice.
    const std::string& shown = detail == messageText_ ? std::string() : detail;
    setLines(detail_, shown, kDetailFont, kSmallestDetailFont, detailTop_, kDetailHeight, false);
}

void SignInPanel::keyRefused(const std::string& why, bool asDetail) {
    std::optional<std::string>& covered = asDetail ? coveredDetail_ : coveredMessage_;
    // Only the first refusal in a row records what it covers, so what comes back is the text from
    // before the refusals began.
    if (!covered) covered = asDetail ? detailText_ : messageText_;
    if (asDetail) {
        showDetail(why);
    } else {
        showMessage(why);
    }
}

void SignInPanel::keySaid(const std::optional<std::string>& why, const std::optional<std::string>& leftOut) {
    if (why) {
        keyRefused(*why, false);
    } else if (coveredMessage_) {
        // Restoring also empties the covered slot, so the next refusal records afresh.
        showMessage(*std::exchange(coveredMessage_, std::nullopt));
    }
    if (leftOut) {
        keyRefused(*leftOut, true);
    } else if (coveredDetail_) {
        showDetail(*std::exchange(coveredDetail_, std::nullopt));
    }
}

void SignInPanel::showRefusal(const std::string& reason, const std::string& error) {
    const SignInRefusal said = signInRefusal(langage_, reason, error);
    // Both texts come from signInRefusal; each replaces the current one and drops what it covered.
    setMessage(said.message, false);
    setDetail(said.detail);
}

// The "|" caret is added only while not busy.
void SignInPanel::showAlias() { field_->setText(alias_ + (busy_ ? "" : "|")); }

void SignInPanel::confirm() {
    // White space around a name (of any width) is no part of it, as in the alias file; a name
    // of white space alone is judged as typed, so that the player hears why.
    const std::string_view trimmed = platform::withoutWhiteSpaceAround(alias_);
    // "  Ann " becomes "Ann". A name of white space alone is kept as typed, so aliasProblem
    // refuses it with its own reason.
    const std::string alias(trimmed.empty() ? std::string_view(alias_) : trimmed);
    if (busy_) return;
    // What the service would refuse is refused here, with the same reason, until the alias is
    // edited.
    if (auto why = net::aliasProblem(alias)) return keyRefused(aliasReason(words_, *why), false);
    // Busy until a later setMessage with busy false, such as showRefusal: input is ignored and the
    // caret is hidden.
    setMessage(words_.signingIn, true);
    setDetail("");
    showAlias();
    // The handler gets the trimmed alias, while alias_ keeps what was typed.
    if (handlers_.confirm) handlers_.confirm(alias);
}

void SignInPanel::touchBegan(Point p) {
    // Records which button the press started on; 0 when it started on neither.
    pressed_ = ok_.contains(p) ? 1 : later_.contains(p) ? 2 : 0;
}

void SignInPanel::touchEnded(Point p) {
    const int was = std::exchange(pressed_, 0);
    // A button acts only when the touch both starts and ends inside it; pressed_ is cleared either
    // way.
    if (was == 1 && ok_.contains(p)) confirm();
    if (was == 2 && later_.contains(p) && !busy_ && handlers_.later) handlers_.later();
}

void SignInPanel::textInput(const platform::TextInput& input) {
    if (busy_) return;
    using Kind = platform::TextInput::Kind;
    switch (input.kind) {
    case Kind::Text: {
        // What the service would take, whole characters up to a name's length; what is left
        // out is said.
        const FieldTyping typed = typeIntoAliasField(alias_, input.text);
        alias_ = typed.field;
        const std::string leftOut = leftOutSaid(words_, typed);
        // A refusal becomes the message and the left-out summary becomes the detail. When either
        // is empty, what it covered comes back.
        keySaid(typed.refused ? std::optional<std::string>(aliasReason(words_, *typed.refused)) : std::nullopt,
                leftOut.empty() ? std::nullopt : std::optional(leftOut));
        break;
    }
    case Kind::Backspace:
        // Erasing is always accepted, so both covered texts come back.
        platform::eraseLastCharacter(alias_);
        keySaid(std::nullopt, std::nullopt);
        break;
    // Enter and Escape return without redrawing the field; confirm redraws it itself when it goes
    // on.
    case Kind::Enter: return confirm();
    case Kind::Escape:
        if (handlers_.later) handlers_.later();
        return;
    }
    // Redrawn after typing or erasing, so the field matches alias_.
    showAlias();
}

}  // namespace app
