// The sign-in panel in a view: typed text goes to its field, it takes the touches above the
// scene and follows the view to the next scene, and an alert above it comes first.

#include <gtest/gtest.h>

#include "app/SignInPanel.h"
#include "app/SignInWords.h"
#include "platform/core/LabelNode.h"
#include "platform/core/View.h"

namespace {

using platform::TextInput;

class CountingScene : public platform::Scene {
public:
    using platform::Scene::Scene;
    void touchesBegan(const std::vector<platform::Touch>&) override { ++touches; }
    void textInput(const TextInput&) override { ++texts; }
    int touches = 0;
    int texts = 0;
};

platform::Point centre(platform::Rect r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

class SignInPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = std::make_shared<CountingScene>(platform::Size{320, 480});
        view_.presentScene(scene_);
        app::SignInPanel::Handlers h;
        h.confirm = [this](const std::string& alias) { confirmed_.push_back(alias); };
        h.later = [this] {
            ++later_;
            view_.closePanel();
        };
        panel_ = std::make_shared<app::SignInPanel>(view_.size(), "Sign in", "ana", h);
        view_.presentPanel(panel_);
    }

    void type(TextInput::Kind kind, std::string text = {}) {
        view_.typeText({kind, std::move(text)});
        view_.frame(1.0 / 60);
    }
    void tap(platform::Point p) {
        view_.touchDown(p);
        view_.touchUp(p);
        view_.frame(1.0 / 60);
    }
    std::string label(const std::string& name) const {
        auto l = std::dynamic_pointer_cast<platform::LabelNode>(panel_->node()->childNamed(name));
        return l ? l->text() : "?";
    }
    std::string field() const { return label("SignInField"); }
    void clear() {
        while (!panel_->alias().empty()) type(TextInput::Kind::Backspace);
    }

    platform::View view_{{320, 480}};
    std::shared_ptr<CountingScene> scene_;
    std::shared_ptr<app::SignInPanel> panel_;
    std::vector<std::string> confirmed_;
    int later_ = 0;
};

TEST_F(SignInPanelTest, TypingEditsTheAliasByWholeCharactersAndEnterConfirmsIt) {
    type(TextInput::Kind::Backspace);
    type(TextInput::Kind::Text, "é");
    type(TextInput::Kind::Text, "日");
    type(TextInput::Kind::Backspace);  // removes the three bytes of 日
    type(TextInput::Kind::Text, "\x01");  // control characters are refused
    type(TextInput::Kind::Text, std::string(70, 'x'));  // past a name's length: refused
    EXPECT_EQ(panel_->alias(), "ané");
    EXPECT_EQ(field(), "ané|");
    EXPECT_EQ(scene_->texts, 0);

    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_, std::vector<std::string>{"ané"});
    // While the answer is awaited the panel takes nothing; a refusal lets the player go on.
    type(TextInput::Kind::Text, "z");
    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_.size(), 1u);
    panel_->setMessage("That name is taken", false);
    type(TextInput::Kind::Text, "2");
    tap(centre(panel_->okButton()));
    EXPECT_EQ(confirmed_, (std::vector<std::string>{"ané", "ané2"}));
}

TEST_F(SignInPanelTest, TheEmptyAliasCannotBeConfirmed) {
    for (int i = 0; i < 3; ++i) type(TextInput::Kind::Backspace);
    type(TextInput::Kind::Enter);
    tap(centre(panel_->okButton()));
    EXPECT_TRUE(confirmed_.empty());
}

TEST_F(SignInPanelTest, AnAliasTheServiceWouldRefuseIsRefusedBeforeSendingWithTheReason) {
    // Characters no alias may hold are not typed.
    for (const auto& [typed, why] : {std::pair{"\u202e", "text-direction"}, {"\u200b", "invisible"},
                                     {"\u2028", "line break"}, {"\u009b", "control"}}) {
        type(TextInput::Kind::Text, typed);
        EXPECT_EQ(panel_->alias(), "ana") << why;
        EXPECT_NE(label("SignInMessage").find(why), std::string::npos) << label("SignInMessage");
    }
    // Names that are wrong as a whole are typed but not sent.
    for (const auto& [alias, why] : {std::pair{"\u0410lice", "look-alike"}, {"\u0301", "mark must follow"},
                                     {" ", "visible"}}) {
        clear();
        type(TextInput::Kind::Text, alias);
        type(TextInput::Kind::Enter);
        EXPECT_TRUE(confirmed_.empty()) << alias;
        EXPECT_NE(label("SignInMessage").find(why), std::string::npos) << label("SignInMessage");
    }
    clear();
    type(TextInput::Kind::Text, "Alice");
    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_, std::vector<std::string>{"Alice"});
}

TEST_F(SignInPanelTest, ItTakesTouchesAboveTheSceneFollowsTheViewAndLetsAlertsGoFirst) {
    tap({5, 5});
    EXPECT_EQ(scene_->touches, 0);
    auto next = std::make_shared<CountingScene>(platform::Size{320, 480});
    view_.presentScene(next);
    EXPECT_EQ(panel_->node()->parent(), next.get());

    int answered = -1;
    view_.presentAlert({"Alert", "", {"OK"}, [&](int i) { answered = i; }});
    type(TextInput::Kind::Text, "x");  // no field while an alert is open
    EXPECT_EQ(panel_->alias(), "ana");
    view_.answerAlert(0);
    EXPECT_EQ(answered, 0);

    tap(centre(panel_->laterButton()));
    EXPECT_EQ(later_, 1);
    EXPECT_EQ(view_.panel(), nullptr);
    EXPECT_EQ(panel_->node()->parent(), nullptr);
    tap({5, 5});
    type(TextInput::Kind::Text, "x");
    EXPECT_EQ(next->touches, 1);
    EXPECT_EQ(next->texts, 1);
}

// Every row of the game's text table has the panel's words; only the two English rows speak
// English, the rows of one language share its words, and any other value falls back to English.
TEST(SignInWords, EachLanguageOfTheGameHasItsOwnWords) {
    const app::SignInWords& english = app::signInWords(1);
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row);
        const app::SignInWords& w = app::signInWords(row);
        for (const char* word : {w.prompt, w.later, w.ok, w.signingIn, w.unreachable, w.aliasTaken, w.badAlias}) {
            EXPECT_NE(std::string(word), "");
        }
        const bool isEnglish = row == 1 || row == 6;
        EXPECT_EQ(std::string(w.prompt) == english.prompt, isEnglish);
        EXPECT_EQ(std::string(w.later) == english.later, isEnglish);
    }
    EXPECT_STREQ(app::signInWords(8).unreachable, app::signInWords(3).unreachable);  // Mexican Spanish
    EXPECT_STRNE(app::signInWords(7).signingIn, app::signInWords(2).signingIn);     // Brazil, Portugal
    EXPECT_EQ(&app::signInWords(-1), &english);
    EXPECT_EQ(&app::signInWords(11), &english);
}

}  // namespace
