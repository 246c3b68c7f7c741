/*
 * Builds a modal sign-in panel as one node tree over the menu: a half-transparent shade across the
 * view, and a box holding a title, a message line, the alias field with a detail line under it,
 * and Later and OK buttons along its bottom. Touches and text input reach it through touchBegan,
 * touchEnded and textInput. The typed alias is checked against the service's rules before the
 * confirm handler gets it. busy_ is set only through setMessage; while it is true, typing, Enter,
 * Escape and both buttons do nothing.
 */
#include "app/SignInPanel.h"

#include <algorithm>
#include <utility>

#include "net/Alias.h"
#include "net/Wire.h"

namespace app {

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {
constexpr const char* kFont = "System";
constexpr const char* kBoldFont = "System-Bold";
constexpr double kZ = 1000;  // above every node of the menu
constexpr double kRowHeight = 44;
constexpr double kDetailFont = 11;
constexpr double kSmallestDetailFont = 7;
// Without font metrics here, a line holds about this many font sizes of text.
constexpr double kAverageGlyphWidth = 0.55;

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
                         Handlers handlers, const SignInWords& words)
    : root_(std::make_shared<platform::Node>()), alias_(std::move(alias)),
      handlers_(std::move(handlers)), words_(words) {
    root_->setName("SignInPanel");
    root_->setZPosition(kZ);
    box("SignInShade", {{0, 0}, view}, Color::rgba(0, 0, 0, 0.5));
    const double width = std::min(300.0, view.width * 0.9);
    const double height = kRowHeight * 4 + 24;
    // Centred in the view; e.g. a 320×568 view gives width min(300, 288) = 288, height 4×44+24 =
    // 200 and an origin at (16, 184).
    const Rect panel{{(view.width - width) / 2, (view.height - height) / 2}, {width, height}};
    box("SignInBox", panel, Color::rgba(0.95, 0.95, 0.95, 1));
    const double x = panel.origin.x;
    // y grows upward here: rows are laid from the panel's top (origin.y + height) downward, and
    // the buttons take the bottom row at origin.y, with Later on the left half and OK on the
    // right.
    double y = panel.origin.y + height - 8 - kRowHeight / 2;
    label("SignInTitle", {view.width / 2, y}, 17, title)->setFontName(kBoldFont);
    y -= kRowHeight * 0.8;
    message_ = label("SignInMessage", {view.width / 2, y}, 13, "");
    y -= kRowHeight;
    const Rect field{{x + 12, y - 16}, {width - 24, 32}};
    box("SignInFieldBox", field, Color::white());
    field_ = label("SignInField", centre(field), 17, "");
    detail_ = label("SignInDetail", {view.width / 2, field.origin.y - 15}, kDetailFont, "");
    textWidth_ = width - 16;
    ok_ = {{x + width / 2, panel.origin.y}, {width / 2, kRowHeight}};
    later_ = {{x, panel.origin.y}, {width / 2, kRowHeight}};
    box("SignInLaterBox", later_, Color::rgba(0.85, 0.85, 0.85, 1));
    box("SignInOKBox", ok_, Color::rgba(0.8, 0.88, 1, 1));
    label("SignInLater", centre(later_), 17, words_.later);
    label("SignInOK", centre(ok_), 17, words_.ok)->setFontName(kBoldFont);
    setMessage(words_.prompt, false);
    showAlias();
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
    // Boxes sit at z 1 and labels at z 2 within the root, so each label draws over the box behind
    // it whatever order they were added in.
    s->setZPosition(1);
    root_->addChild(s);
    return s;
}

// busy_ keeps this value until the next call; while true, confirm, textInput and the Later button
// do nothing and the field shows no caret.
void SignInPanel::setMessage(const std::string& message, bool busy) {
    busy_ = busy;
    message_->setText(message);
    if (field_) showAlias();
}

void SignInPanel::setDetail(const std::string& detail) {
    // One line: a long reason is set in smaller type to fit the panel.
    const double fits = textWidth_ / (kAverageGlyphWidth * static_cast<double>(std::max<std::size_t>(detail.size(), 1)));
    // Sized by bytes, not characters, at 0.55 font sizes each. With textWidth_ 284, 60 bytes give
    // 284 / 33 ≈ 8.6; 40 bytes give 12.9, clamped to 11; 100 bytes give 5.2, clamped to 7. An
    // empty detail counts as one byte and gets 11.
    detail_->setFontSize(std::clamp(fits, kSmallestDetailFont, kDetailFont));
    detail_->setText(detail);
}

// The trailing bar stands for a caret and is left off while busy.
void SignInPanel::showAlias() { field_->setText(alias_ + (busy_ ? "" : "|")); }

void SignInPanel::confirm() {
    const std::string alias = alias_;
    if (busy_) return;
    // What the service would refuse is refused here, with the same reason.
    if (auto why = net::aliasProblem(alias)) return setMessage(*why, false);
    // Locks the panel until setMessage is next called with busy false.
    setMessage(words_.signingIn, true);
    setDetail("");
    showAlias();
    if (handlers_.confirm) handlers_.confirm(alias);
}

void SignInPanel::touchBegan(Point p) {
    // 1 for OK, 2 for Later, 0 elsewhere; touchEnded acts only when the touch also ends inside the
    // button it began on.
    pressed_ = ok_.contains(p) ? 1 : later_.contains(p) ? 2 : 0;
}

void SignInPanel::touchEnded(Point p) {
    const int was = std::exchange(pressed_, 0);
    if (was == 1 && ok_.contains(p)) confirm();
    if (was == 2 && later_.contains(p) && !busy_ && handlers_.later) handlers_.later();
}

void SignInPanel::textInput(const platform::TextInput& input) {
    if (busy_) return;
    using Kind = platform::TextInput::Kind;
    switch (input.kind) {
    case Kind::Text:
        // Only characters the service would accept, and at most a name's length.
        if (auto why = net::aliasCharactersProblem(input.text)) return setMessage(*why, false);
        // Counts bytes against net::kMaxName; input that would pass it is dropped with no message.
        if (alias_.size() + input.text.size() > net::kMaxName) return;
        alias_ += input.text;
        break;
    case Kind::Backspace: platform::eraseLastCharacter(alias_); break;
    case Kind::Enter: return confirm();
    case Kind::Escape:
        if (handlers_.later) handlers_.later();
        return;
    }
    showAlias();
}

}  // namespace app
