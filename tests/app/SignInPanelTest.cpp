// The sign-in panel in a view: typed text goes to its field, it takes the touches above the
// scene and follows the view to the next scene, and an alert above it comes first.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/menu/SignInPanel.h"
#include "app/words/SignInWords.h"
#include "app/menu/TextLines.h"
#include "net/Wire.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NameRun.h"
#include "platform/core/TextLayout.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/FontMeasurer.h"
#include "support/EmojiAliases.h"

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
    // The lines of `name` (its first line's name), joined.
    std::string joined(const std::string& name, int count) const {
        std::string text = label(name);
        for (int i = 2; i <= count; ++i) {
            const std::string line = label(name + std::to_string(i));
            if (line.empty()) continue;
            text += ' ';
            text += line;
        }
        return text;
    }
    std::string message() const { return joined("SignInMessage", 4); }
    std::string detail() const { return joined("SignInDetail", 2); }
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
    EXPECT_EQ(panel_->alias(), "ané");
    EXPECT_EQ(field(), "ané|");
    type(TextInput::Kind::Text, std::string(70, 'x'));  // taken up to a name's length
    EXPECT_EQ(panel_->alias(), "ané" + std::string(60, 'x'));
    for (int i = 0; i < 60; ++i) type(TextInput::Kind::Backspace);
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
                                     {"\u2028", "line break"}, {"\u009b", "control"},
                                     {"\u0600", "formatting"}}) {
        type(TextInput::Kind::Text, typed);
        EXPECT_EQ(panel_->alias(), "ana") << why;
        EXPECT_NE(message().find(why), std::string::npos) << message();
    }
    // Names that are wrong as a whole are typed but not sent.
    for (const auto& [alias, why] : {std::pair{"\u0410lice", "look-alike"}, {"\u0301", "mark must follow"},
                                     {" ", "visible"}, {"Alice\u20dd", "loose mark"}}) {
        clear();
        type(TextInput::Kind::Text, alias);
        type(TextInput::Kind::Enter);
        EXPECT_TRUE(confirmed_.empty()) << alias;
        EXPECT_NE(message().find(why), std::string::npos) << message();
    }
    clear();
    type(TextInput::Kind::Text, "Alice");
    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_, std::vector<std::string>{"Alice"});
}

// A word about the last key (the alias at its limit, a character no alias may hold) stays while
// keys are refused and goes once another key is taken; what it covered comes back.
TEST_F(SignInPanelTest, AWordAboutTheLastKeyGoesOnceAnotherKeyIsTaken) {
    const std::string prompt = message();
    clear();
    type(TextInput::Kind::Text, std::string(62, 'W'));
    type(TextInput::Kind::Text, "\U0001F600");  // four bytes: past a name's length
    EXPECT_EQ(detail().rfind(panel_->words().atLimit, 0), 0u) << detail();
    EXPECT_NE(detail().find("\U0001F600"), std::string::npos) << detail();
    type(TextInput::Kind::Text, "a");
    EXPECT_EQ(label("SignInDetail"), "");
    type(TextInput::Kind::Text, "b");
    EXPECT_EQ(panel_->alias(), std::string(62, 'W') + "ab");
    EXPECT_EQ(label("SignInDetail"), "");
    type(TextInput::Kind::Text, "c");
    EXPECT_EQ(detail(), std::string(panel_->words().atLimit) + ". Left out: “\u2068c\u2069”");

    clear();
    EXPECT_EQ(label("SignInDetail"), "");
    type(TextInput::Kind::Text, "\u200b");
    type(TextInput::Kind::Text, "\u202e");
    EXPECT_NE(message().find("text-direction"), std::string::npos) << message();
    type(TextInput::Kind::Text, "x");
    EXPECT_EQ(message(), prompt);
    // So does the reason an alias cannot be confirmed, once it is edited.
    clear();
    type(TextInput::Kind::Text, " ");
    type(TextInput::Kind::Enter);
    EXPECT_NE(message().find("visible"), std::string::npos) << message();
    type(TextInput::Kind::Backspace);
    EXPECT_EQ(message(), prompt);
    EXPECT_TRUE(confirmed_.empty());

    // A refusal of the service stays under a refused key's reason, and shows again after it.
    panel_->showRefusal("alias-taken", "the alias x is taken");
    const std::string taken = message();
    type(TextInput::Kind::Text, "\u200b");
    EXPECT_NE(message(), taken);
    type(TextInput::Kind::Backspace);
    EXPECT_EQ(message(), taken);
}

// How a text may reach the field: whole (an emoji picker, a paste), code point by code point
// (some keyboards), or cut the way SDL cuts a long text: pieces of at most 31 bytes, each
// ending at a code point, whatever character it splits.
std::vector<std::string> whole(const std::string& text) { return {text}; }
std::vector<std::string> pieces(const std::string& text, std::size_t most) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + most);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (end == at) {  // a code point longer than `most`: alone
            end = at + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        }
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}
std::vector<std::string> byCodePoint(const std::string& text) { return pieces(text, 1); }
std::vector<std::string> sdlPieces(const std::string& text) { return pieces(text, 31); }

// The panel with the game's fonts measuring its text (grapheme clusters as ICU finds them), or
// with the estimate the game uses without them.
class SignInPanelTyping : public SignInPanelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) platform::setTextMeasurer(std::make_shared<platform::sdl::FontMeasurer>());
        SignInPanelTest::SetUp();
        prompt_ = message();
        clear();
    }
    void TearDown() override { platform::setTextMeasurer(nullptr); }
    void typeAll(const std::vector<std::string>& parts) {
        for (const std::string& part : parts) type(TextInput::Kind::Text, part);
    }
    std::string prompt_;
};
INSTANTIATE_TEST_SUITE_P(Measurers, SignInPanelTyping, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fonts" : "Estimate"; });

// Emoji that need U+FE0F, a joiner or tags are taken however they arrive, said nothing of, and
// sent as typed.
TEST_P(SignInPanelTyping, EmojiSequencesAreTakenWholeHoweverTheyArrive) {
    for (auto arrive : {whole, byCodePoint, sdlPieces}) {
        for (const auto& emoji : testsupport::kEmojiAliases) {
            SCOPED_TRACE(emoji.what);
            clear();
            typeAll(arrive(emoji.alias));
            EXPECT_EQ(panel_->alias(), emoji.alias);
            EXPECT_EQ(message(), prompt_);
            EXPECT_EQ(detail(), "");
            type(TextInput::Kind::Enter);
            ASSERT_FALSE(confirmed_.empty());
            EXPECT_EQ(confirmed_.back(), emoji.alias);
            panel_->setMessage(prompt_, false);
        }
    }
    // A long paste, cut inside its emoji.
    const std::string paste = "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F469\u200D\U0001F4BB \U0001F3F3\uFE0F\u200D\U0001F308";
    clear();
    typeAll(sdlPieces(paste));
    EXPECT_EQ(panel_->alias(), paste);
    EXPECT_EQ(message(), prompt_);
}

// U+FE0F, a joiner or tags outside an emoji sequence are refused, with the reason, when typed
// or when confirmed; nothing is sent.
TEST_P(SignInPanelTyping, EmojiPartsOutsideASequenceAreRefusedWithTheReason) {
    for (const auto& stray : testsupport::kStrayEmojiParts) {
        SCOPED_TRACE(stray.alias);
        clear();
        type(TextInput::Kind::Text, stray.alias);
        if (panel_->alias() == stray.alias) type(TextInput::Kind::Enter);
        EXPECT_NE(message().find(stray.what), std::string::npos) << message();
        panel_->setMessage(prompt_, false);
    }
    EXPECT_TRUE(confirmed_.empty());
    // Typed one by one, a selector after a letter is refused as it comes.
    clear();
    typeAll({"A", "\uFE0F"});
    EXPECT_EQ(panel_->alias(), "A");
    EXPECT_NE(message().find("invisible"), std::string::npos) << message();
}

// Text that arrives in one piece is taken by whole characters: what the rules refuse, or what
// would pass a name's length, is left out and said; the rest is kept.
TEST_P(SignInPanelTyping, WhatThePieceCannotHoldIsLeftOutAndSaid) {
    const struct {
        std::string field, typed, kept, message, leftOut;  // message: a word of it, "" the prompt
    } cases[] = {
        {"", "Ana\u2764\uFE0F", "Ana\u2764\uFE0F", "", ""},                // as an emoji picker sends it
        {"Ana", "\u200bBo", "AnaBo", "invisible", ""},                     // nothing visible left out
        {"Ana", "\u2764\uFE0EBo", "AnaBo", "invisible", "\u2764"},         // a heart asked for as text
        {std::string(60, 'x'), "Hello", std::string(60, 'x') + "Hell", "", "o"},
        {std::string(60, 'x'), "\U0001F1EB\U0001F1F7", std::string(60, 'x'), "", "\U0001F1EB\U0001F1F7"},
        {std::string(61, 'x'), "\u2764\uFE0F", std::string(61, 'x'), "", "\u2764\uFE0F"},
        {std::string(58, 'x'), "\u200b\u05E9\u05DC\u05D5\u05DD", std::string(58, 'x') + "\u05E9\u05DC\u05D5", "invisible", "\u05DD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clear();
        if (!c.field.empty()) type(TextInput::Kind::Text, c.field);
        type(TextInput::Kind::Text, c.typed);
        EXPECT_EQ(panel_->alias(), c.kept);
        if (c.message.empty()) {
            EXPECT_EQ(message(), prompt_);
        }
        EXPECT_NE(message().find(c.message), std::string::npos) << message();
        if (c.leftOut.empty()) {
            EXPECT_EQ(detail(), "");
        } else {
            EXPECT_NE(detail().find("Left out: “\u2068" + c.leftOut + "\u2069”"), std::string::npos) << detail();
        }
        const bool long_ = c.kept.size() + c.leftOut.size() > net::kMaxName;
        EXPECT_EQ(detail().rfind(panel_->words().atLimit, 0) == 0, long_) << detail();
    }
}

// A character finished by a later key that would pass the limit goes whole, the part of it
// already typed with it: no flag's lone letter, no heart without the selector typed after it.
TEST_P(SignInPanelTyping, AtTheLimitNoCharacterIsKeptInHalves) {
    const struct {
        std::size_t before;
        std::vector<std::string> keys;
        const char* leftOut;
    } cases[] = {
        {60, {"\U0001F1EB", "\U0001F1F7"}, "\U0001F1EB\U0001F1F7"},   // a flag's two letters
        {61, {"\u2764", "\uFE0F"}, "\u2764\uFE0F"},                 // a heart, then its selector
        {56, byCodePoint("\U0001F469\u200D\U0001F4BB"), "\U0001F469\u200D\U0001F4BB"},
        {40, byCodePoint("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
         "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftOut);
        clear();
        type(TextInput::Kind::Text, std::string(c.before, 'x'));
        typeAll(c.keys);
        EXPECT_EQ(panel_->alias(), std::string(c.before, 'x'));
        EXPECT_EQ(detail().rfind(panel_->words().atLimit, 0), 0u) << detail();
        EXPECT_NE(detail().find(c.leftOut), std::string::npos) << detail();
        type(TextInput::Kind::Text, "y");
        EXPECT_EQ(detail(), "");
    }
}

TEST_F(SignInPanelTest, SpacesAroundTheAliasAreNotSent) {
    clear();
    type(TextInput::Kind::Text, "  Emil Ek ");
    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_, std::vector<std::string>{"Emil Ek"});
}

// Spaces of other widths too (ideographic, no-break, em); those inside stay.
TEST_F(SignInPanelTest, WhiteSpaceOfAnyWidthAroundTheAliasIsNotSent) {
    clear();
    type(TextInput::Kind::Text, "\u3000\u00a0Mia\u00a0Bo\u2003");
    type(TextInput::Kind::Enter);
    EXPECT_EQ(confirmed_, std::vector<std::string>{"Mia\u00a0Bo"});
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
        for (const char* word : {w.prompt, w.later, w.ok, w.signingIn, w.unreachable, w.refused, w.atLimit, w.leftOut}) {
            EXPECT_NE(std::string(word), "");
        }
        const std::string leftOut = w.leftOut;  // what was left out stands in its one slot
        EXPECT_NE(leftOut.find("{}"), std::string::npos);
        EXPECT_EQ(leftOut.find("{}"), leftOut.rfind("{}"));
        const bool isEnglish = row == 1 || row == 6;
        EXPECT_EQ(std::string(w.prompt) == english.prompt, isEnglish);
        EXPECT_EQ(std::string(w.later) == english.later, isEnglish);
        EXPECT_EQ(std::string(w.atLimit) == english.atLimit, isEnglish);
    }
    EXPECT_STREQ(app::signInWords(8).unreachable, app::signInWords(3).unreachable);  // Mexican Spanish
    EXPECT_STRNE(app::signInWords(7).signingIn, app::signInWords(2).signingIn);     // Brazil, Portugal
    EXPECT_EQ(&app::signInWords(-1), &english);
    EXPECT_EQ(&app::signInWords(11), &english);
}

// A refusal's reason in the panel of a narrow view: the panel's lines, joined, and where
// they stand.
class NarrowPanel {
public:
    static constexpr platform::Size kView{240, 400};  // a 216-point panel
    explicit NarrowPanel(int row)
        : panel(std::make_shared<app::SignInPanel>(kView, "Xalvor Network", "Alice", app::SignInPanel::Handlers{},
                                                   row)) {}

    std::vector<platform::LabelNodePtr> lines(const std::string& name) const {
        std::vector<platform::LabelNodePtr> found;
        for (const std::string& n : std::vector<std::string>{name, name + "2", name + "3", name + "4"}) {
            auto l = std::dynamic_pointer_cast<platform::LabelNode>(panel->node()->childNamed(n));
            if (l && !l->text().empty()) found.push_back(l);
        }
        return found;
    }
    std::string text(const std::string& name) const {
        std::string joined;
        for (const auto& l : lines(name)) {
            if (!joined.empty()) joined += ' ';
            joined += l->text();
        }
        return joined;
    }
    double y(const std::string& name) const { return panel->node()->childNamed(name)->position().y; }

    std::shared_ptr<app::SignInPanel> panel;
};

std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Every reason, in every language of the game, fits the narrow panel whole: between its title
// and its field, each line within the panel's margins, nothing cut.
TEST(SignInPanelReasons, EveryReasonInEveryLanguageIsSaidWholeInsideANarrowPanel) {
    for (int row = 0; row < 11; ++row) {
        const app::SignInWords& words = app::signInWords(row);
        NarrowPanel p(row);
        for (int i = 0; i < net::kAliasProblems; ++i) {
            const auto problem = static_cast<net::AliasProblem>(i);
            SCOPED_TRACE(std::to_string(row) + "/" + std::to_string(i));
            p.panel->showRefusal("bad-alias", net::aliasProblemText(problem));
            EXPECT_EQ(p.text("SignInMessage"), app::aliasReason(words, problem));
            EXPECT_EQ(p.text("SignInDetail"), "");
            for (const auto& line : p.lines("SignInMessage")) {
                const double width = static_cast<double>(codePoints(line->text())) * line->fontSize() * app::kAverageGlyphWidth;
                EXPECT_LE(width, 216 - 2 * 12) << line->text();
                EXPECT_LT(line->position().y + line->fontSize() / 2, p.y("SignInTitle") - 8);
                EXPECT_GT(line->position().y - line->fontSize() / 2, p.y("SignInField") + 16);
                EXPECT_DOUBLE_EQ(line->position().x, NarrowPanel::kView.width / 2);
            }
        }
    }
    // The long ones take more than a line.
    NarrowPanel german(4);
    german.panel->showRefusal("bad-alias", net::aliasProblemText(net::AliasProblem::MixedScripts));
    EXPECT_GE(german.lines("SignInMessage").size(), 2u);
}

// What a long paste left out at the limit is said whole under the field of the narrow panel,
// in every language: the limit, then the first characters left out.
TEST(SignInPanelReasons, WhatWasLeftOutIsSaidInsideANarrowPanelInEveryLanguage) {
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row);
        NarrowPanel p(row);
        p.panel->textInput({TextInput::Kind::Text, std::string(60, 'x')});
        p.panel->textInput({TextInput::Kind::Text, "Abcd \U0001F468\u200D\U0001F469\u200D\U0001F467 Efghijklmnopqrstuvwxyz"});
        const std::string said = p.text("SignInDetail");
        EXPECT_EQ(said.rfind(app::signInWords(row).atLimit, 0), 0u) << said;
        EXPECT_NE(said.find(" \U0001F468\u200D\U0001F469\u200D\U0001F467 Efg"), std::string::npos) << said;
        EXPECT_NE(said.find("…"), std::string::npos) << said;
        for (const auto& line : p.lines("SignInDetail")) {  // characters as drawn: a family is one
            const std::string drawn = platform::withoutIsolates(line->text());
            const auto characters = platform::measurerOrEstimate().characterBreaks(drawn).size();
            EXPECT_LE(static_cast<double>(characters) * line->fontSize() * app::kAverageGlyphWidth, 216 - 2 * 12) << drawn;
        }
    }
}

// A known refusal in the game's language; an unknown one says "not accepted" in it and keeps
// the service's own sentence, wrapped, under the field; a taken alias says so.
TEST(SignInPanelReasons, TheServicesSentenceIsMappedToTheGamesWords) {
    NarrowPanel p(0);
    p.panel->showRefusal("bad-alias", "An alias cannot mix look-alike scripts (such as Latin and Cyrillic)");
    EXPECT_EQ(p.text("SignInMessage"),
              "Un nom ne peut pas mêler des écritures qui se ressemblent (comme le latin et le cyrillique)");
    const std::string unknown = "An alias cannot hold a rule this game has never heard of, said at some length";
    p.panel->showRefusal("bad-alias", unknown);
    EXPECT_EQ(p.text("SignInMessage"), "Ce nom n'est pas accepté");
    EXPECT_EQ(p.text("SignInDetail"), unknown);
    EXPECT_EQ(p.lines("SignInDetail").size(), 2u);
    for (const auto& line : p.lines("SignInDetail")) EXPECT_LT(line->position().y, p.y("SignInField") - 16);
    p.panel->showRefusal("alias-taken", "the alias Alice is taken");
    EXPECT_EQ(p.text("SignInMessage"), "Ce nom est déjà pris");
    EXPECT_EQ(p.text("SignInDetail"), "");
    // The panel's own checks speak the same words.
    app::SignInPanel::Handlers none;
    auto typed = std::make_shared<app::SignInPanel>(NarrowPanel::kView, "", "Ana", none, 0);
    typed->textInput({platform::TextInput::Kind::Text, "\u200b"});
    NarrowPanel shown(0);
    shown.panel = typed;
    EXPECT_EQ(shown.text("SignInMessage"), "Un nom ne peut pas contenir de caractère invisible");
    // A connection error the game does not know is said as the message says it: not twice.
    p.panel->setMessage(app::signInWords(0).unreachable, false);
    p.panel->setDetail(app::signInWords(0).unreachable);
    EXPECT_EQ(p.text("SignInDetail"), "");
}

// The view drawn at twice its size: the dark pixels (text on the panel's light colours), as
// scene points (y up). Empty when it could not be drawn.
std::vector<platform::Point> darkPixels(platform::View& view) {
    constexpr double kScale = 2;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("xalvor-signin-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    const bool drawn = platform::sdl::renderViewToPng(view, file, error, kScale);
    EXPECT_TRUE(drawn) << error;
    const auto image = drawn ? platform::sdl::decodeImageFile(file) : nullptr;
    std::remove(file.c_str());
    EXPECT_TRUE(image);
    std::vector<platform::Point> dark;
    for (int y = 0; image && y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const auto* px = &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
            if (px[0] > 80 || px[1] > 80 || px[2] > 80) continue;  // not text
            dark.push_back({x / kScale, view.size().height - y / kScale});
        }
    }
    return dark;
}

// Drawn with the game's real font at a narrow size, the longest reason stays inside the
// panel: no dark pixel of text left or right of it.
TEST(SignInPanelReasons, ALongReasonIsDrawnInsideThePanel) {
    platform::View view(NarrowPanel::kView);
    auto scene = std::make_shared<platform::Scene>(NarrowPanel::kView);
    scene->setBackgroundColor(platform::Color::white());
    view.presentScene(scene);
    NarrowPanel p(4);
    view.presentPanel(p.panel);
    p.panel->showRefusal("bad-alias", net::aliasProblemText(net::AliasProblem::ForeignMark));
    p.panel->setDetail("certificate refused: the game network's certificate is not the one this game knows");
    view.frame(1.0 / 60);
    int outside = 0, inside = 0;
    for (const platform::Point& d : darkPixels(view)) (d.x < 12 + 4 || d.x > 228 - 4 ? outside : inside) += 1;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

// An alias typed to its limit in a panel on white, measured and drawn with the game's fonts.
class LongAlias : public ::testing::Test {
protected:
    static constexpr platform::Size kView{320, 480};
    void SetUp() override {
        platform::setTextMeasurer(std::make_shared<platform::sdl::FontMeasurer>());
        auto scene = std::make_shared<platform::Scene>(kView);
        scene->setBackgroundColor(platform::Color::white());
        view.presentScene(scene);
        view.presentPanel(panel);
    }
    void TearDown() override { platform::setTextMeasurer(nullptr); }

    void type(const std::string& text) { panel->textInput({TextInput::Kind::Text, text}); }
    /// Types `letter` until the next one would pass a name's length.
    void fill(const std::string& letter) {
        while (panel->alias().size() + letter.size() <= net::kMaxName) type(letter);
    }
    std::string detail() const { return label("SignInDetail")->text(); }
    platform::LabelNodePtr label(const std::string& name) const {
        return std::dynamic_pointer_cast<platform::LabelNode>(panel->node()->childNamed(name));
    }
    /// The white box the alias is typed in.
    platform::Rect fieldBox() const {
        return std::dynamic_pointer_cast<platform::ShapeNode>(panel->node()->childNamed("SignInFieldBox"))->path().bounds();
    }

    platform::View view{kView};
    std::shared_ptr<app::SignInPanel> panel =
        std::make_shared<app::SignInPanel>(kView, "Xalvor Network", "", app::SignInPanel::Handlers{});
};

struct LongName {
    const char* what;
    const char* letter;
    bool rightToLeft;  // the line's end, and the caret, are at its left
};
const LongName kLongNames[] = {
    {"64 W", "W", false}, {"32 Cyrillic letters", "\u0416", false}, {"32 Hebrew letters", "\u05E9", true}};

// The field keeps the alias at its own size, inside the field, scrolled so that its end (the
// caret) shows at the field's right and its start is out of view; typing past the limit is
// refused with a word under the field, which goes once a character is erased.
TEST_F(LongAlias, StaysInsideItsFieldAtItsSizeWithItsEndInView) {
    for (const LongName& name : kLongNames) {
        SCOPED_TRACE(name.what);
        while (!panel->alias().empty()) panel->textInput({TextInput::Kind::Backspace, ""});
        fill(name.letter);
        EXPECT_EQ(panel->alias().size(), net::kMaxName);
        EXPECT_EQ(detail(), "");
        type(name.letter);
        EXPECT_EQ(panel->alias().size(), net::kMaxName) << "refused past the limit";
        EXPECT_EQ(detail().rfind(panel->words().atLimit, 0), 0u) << detail();

        const platform::LabelNodePtr field = label("SignInField");
        const platform::LabelInView shown = platform::labelInView(view, *field);
        ASSERT_TRUE(shown.drawn);
        EXPECT_EQ(shown.scale, 1);
        EXPECT_EQ(field->fontSize(), 17);
        EXPECT_TRUE(shown.clipped);
        const platform::Rect box = fieldBox();
        const double left = shown.frame.origin.x, right = left + shown.frame.size.width;
        EXPECT_NEAR(right, box.origin.x + box.size.width - 6, 0.01) << "the text fills the field";
        EXPECT_NEAR(left, box.origin.x + 6, 0.01);
        // Its end, where the caret is, shows; its start is the part scrolled out of view.
        const platform::LabelPlacement at{field->convertToScene({0, 0})};
        const platform::LabelFrame f = platform::fitLabel(*field, 1, at, {{0, 0}, kView}, [&](int px) {
            return platform::textMeasurer()->measure(field->fontName(), field->text(), px);
        });
        EXPECT_NEAR(name.rightToLeft ? f.x0 : f.x1, name.rightToLeft ? f.cx0 : f.cx1, 0.01);
        EXPECT_GT(f.x1 - f.x0, f.cx1 - f.cx0);
        EXPECT_GE(shown.frame.origin.y, box.origin.y);
        EXPECT_LE(shown.frame.origin.y + shown.frame.size.height, box.origin.y + box.size.height);

        panel->textInput({TextInput::Kind::Backspace, ""});
        EXPECT_EQ(detail(), "");
    }
    // A short alias shows whole, centred, uncut.
    while (!panel->alias().empty()) panel->textInput({TextInput::Kind::Backspace, ""});
    type("Ana");
    const platform::LabelInView shown = platform::labelInView(view, *label("SignInField"));
    const platform::Rect box = fieldBox();
    EXPECT_FALSE(shown.clipped);
    EXPECT_NEAR(shown.frame.origin.x + shown.frame.size.width / 2, box.origin.x + box.size.width / 2, 0.5);
}

// Drawn, the long alias's dark pixels on the field's rows lie inside the field, and reach its
// end, where the caret is.
TEST_F(LongAlias, IsDrawnInsideItsField) {
    for (const LongName& name : kLongNames) {
        SCOPED_TRACE(name.what);
        while (!panel->alias().empty()) panel->textInput({TextInput::Kind::Backspace, ""});
        fill(name.letter);
        view.frame(1.0 / 60);
        const platform::Rect box = fieldBox();
        const double boxRight = box.origin.x + box.size.width;
        int outside = 0, nearEnd = 0;
        for (const platform::Point& d : darkPixels(view)) {
            if (d.y < box.origin.y || d.y > box.origin.y + box.size.height) continue;  // not the field's rows
            if (d.x < box.origin.x || d.x > boxRight) ++outside;
            if (name.rightToLeft ? d.x >= box.origin.x && d.x < box.origin.x + 12 : d.x > boxRight - 12 && d.x <= boxRight)
                ++nearEnd;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(nearEnd, 0);
    }
}

}  // namespace
