#pragma once
// The game network's login view: a panel over the menu where the player types the alias other
// players will see and confirms it. A refusal (an alias already taken, or one that could
// pass for another's) is shown in the panel and the player tries again; "Not now" plays
// offline. Its words come in the game's language (SignInWords).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/words/SignInWords.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Panel.h"
#include "platform/core/ShapeNode.h"

namespace app {

/// The sign-in panel. Its node names (for the headless dump): "SignInTitle",
/// "SignInMessage" (then "SignInMessage2" to "SignInMessage4" for its further lines),
/// "SignInField" (the alias being typed, kept inside its field and scrolled to its end when
/// long), "SignInDetail" and "SignInDetail2" (why the last attempt failed, when known, or what
/// of the last typed text was left out, and that the alias is as long as it can be), "SignInOK", "SignInLater". Long texts wrap inside the
/// panel.
class SignInPanel : public platform::Panel {
public:
    /// What the panel asks: `confirm(alias)` when the player confirms an alias the service
    /// would take (any other is refused in the panel, which says why), `later()` when the
    /// player declines to sign in.
    struct Handlers {
        std::function<void(const std::string&)> confirm;
        std::function<void()> later;
    };

    /// A panel for a view of `viewSize`, its field holding `alias` at first, speaking row
    /// `langage` of the game's text table (see signInWords).
    SignInPanel(platform::Size viewSize, const std::string& title, std::string alias,
                Handlers handlers, int langage = 1);

    platform::NodePtr node() override { return root_; }
    void touchBegan(platform::Point p) override;
    void touchEnded(platform::Point p) override;
    void textInput(const platform::TextInput& input) override;

    /// Shows `message` under the title (a prompt, "Signing in ..." or a refusal's reason);
    /// `busy` ignores input until the next call with busy false.
    void setMessage(const std::string& message, bool busy);
    /// Shows `detail` in small type under the field (the reason of a failure), "" hides it, as
    /// does a detail that says what the message says.
    void setDetail(const std::string& detail);
    /// Shows why the service refused the sign-in, from its `reason` code and English `error`,
    /// in the panel's language, as the "not signed in" alert says it (see signInRefusal).
    void showRefusal(const std::string& reason, const std::string& error);
    /// The words the panel speaks.
    const SignInWords& words() const { return words_; }
    /// The alias in the field.
    const std::string& alias() const { return alias_; }
    /// Where the OK button is, in scene points.
    platform::Rect okButton() const { return ok_; }
    /// Where the "Not now" button is.
    platform::Rect laterButton() const { return later_; }

private:
    void confirm();
    void showMessage(const std::string& message);
    void showDetail(const std::string& detail);
    /// A key was refused: says why as the message (a character no alias may hold, an alias
    /// the service would refuse) or as the detail (what was left out); what it covers comes
    /// back once a key is taken (keySaid).
    void keyRefused(const std::string& why, bool asDetail);
    /// Says what became of the last key: `why` the rules refused part of it, as the message;
    /// what was left out, as the detail. What each covered comes back when it is nothing.
    void keySaid(const std::optional<std::string>& why, const std::optional<std::string>& leftOut);
    void showAlias();
    platform::LabelNodePtr label(const std::string& name, platform::Point at, double size,
                                 const std::string& text);
    /// Labels for `count` lines named `name`, `name`2, ... from `top` down, centred at `x`.
    std::vector<platform::LabelNodePtr> lines(const std::string& name, std::size_t count, double x);
    /// Sets `text` in `into`, within `height` points below `top` (centred there when `centre`).
    void setLines(std::vector<platform::LabelNodePtr>& into, const std::string& text, double size,
                  double smallest, double top, double height, bool centre);
    platform::NodePtr box(const std::string& name, platform::Rect r, platform::Color fill);

    platform::NodePtr root_;
    std::vector<platform::LabelNodePtr> message_;
    platform::LabelNodePtr field_;
    std::vector<platform::LabelNodePtr> detail_;
    std::string messageText_, detailText_;
    // What a message or a detail about the last key covers.
    std::optional<std::string> coveredMessage_, coveredDetail_;
    double textWidth_ = 0;
    double messageTop_ = 0, detailTop_ = 0;
    platform::Rect ok_, later_;
    int pressed_ = 0;  // 1 OK, 2 later, 0 none
    bool busy_ = false;
    std::string alias_;
    Handlers handlers_;
    int langage_;
    const SignInWords& words_;
};

}  // namespace app
