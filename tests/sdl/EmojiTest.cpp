// Emoji in player names, as the drawer shows them: in colour, one picture per emoji (a flag, a
// skin tone, a joined family), beside the Latin letters of the same line, kept whole when a
// line is broken or a character erased, and without the emoji font drawn as boxes or nothing.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/Alert.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Panel.h"
#include "platform/core/Scene.h"
#include "platform/core/TextLayout.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/EmojiFont.h"
#include "platform/sdl/FontMeasurer.h"
#include "platform/sdl/Fonts.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

const std::string kFace = "\U0001F600";                                  // 😀
const std::string kFrance = "\U0001F1EB\U0001F1F7";                      // 🇫🇷
const std::string kGermany = "\U0001F1E9\U0001F1EA";                     // 🇩🇪
const std::string kThumbTone = "\U0001F44D\U0001F3FD";                   // 👍🏽
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 👨‍👩‍👧
const std::string kCouple = "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468";  // 👩‍❤️‍👨

// The columns (pixels) that hold ink of one kind, and how many pixels.
struct Extent {
    int left = 1 << 20, right = -1, count = 0;
    int width() const { return right < left ? 0 : right - left + 1; }
    void add(int x) {
        left = std::min(left, x);
        right = std::max(right, x);
        ++count;
    }
};

class Emoji : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 200;

    void SetUp() override {
        if (!fs::exists(sdl::kEmojiFontFile)) GTEST_SKIP() << sdl::kEmojiFontFile << " is not installed (scripts/setup)";
        file_ = (fs::temp_directory_path() / ("xalvor-emoji-" + std::to_string(::getpid()) + ".png")).string();
        setTextMeasurer(std::make_shared<sdl::FontMeasurer>());
    }
    void TearDown() override {
        std::remove(file_.c_str());
        setTextMeasurer(nullptr);
    }

    // A scene of one label showing `text` at size 40 in `colour` on `background`.
    std::shared_ptr<LabelNode> show(const std::string& text, Color colour, Color background) {
        scene_ = std::make_shared<Scene>(Size{kWidth, kHeight});
        scene_->setBackgroundColor(background);
        view_.presentScene(scene_);
        auto label = LabelNode::create("System");
        label->setText(text);
        label->setFontSize(40);
        label->setFontColor(colour);
        label->setPosition(kWidth / 2.0, kHeight / 2.0);
        scene_->addChild(label);
        return label;
    }
    void shoot() {
        std::string error;
        ASSERT_TRUE(sdl::renderViewToPng(view_, file_, error)) << error;
        image_ = sdl::decodeImageFile(file_);
        ASSERT_TRUE(image_);
    }
    // Pixels of a picture and pixels of `ink` (the letters, or a box), over the whole frame.
    // Letters and boxes are white, grey or black, between the background and the ink;
    // pictures are saturated (faces, flags, hands) or, on a grey background under white
    // ink, also darker than it (the black figures of the font's families).
    struct Found {
        Extent colour, ink;
    };
    Found look(bool darkInk) const {
        Found f;
        for (int y = 0; y < image_->height; ++y)
            for (int x = 0; x < image_->width; ++x) {
                const auto* p = &image_->rgba[(static_cast<std::size_t>(y) * image_->width + x) * 4];
                const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
                if (hi - lo > 80 || (!darkInk && hi < 30)) f.colour.add(x);
                else if (darkInk ? hi < 60 : lo > 200) f.ink.add(x);
            }
        return f;
    }
    Found drawn(const std::string& text) {
        show(text, Color::white(), Color::rgba(0.2, 0.2, 0.2, 1));
        shoot();
        return look(false);
    }

    View view_{Size{kWidth, kHeight}};
    std::shared_ptr<Scene> scene_;
    std::shared_ptr<Image> image_;
    std::string file_;
};

struct Alias {
    std::string text;
    int emoji;     // pictures drawn, each about one emoji wide
    bool latin;    // Latin letters beside them
};

// Each alias: its emoji areas hold colour, as wide as that many single emoji (a flag's two
// letters, a skin tone, a joined family are one picture each), and its Latin letters stay.
TEST_F(Emoji, NamesShowTheirEmojiInColourOnePictureEachBesideTheirLetters) {
    const Found one = drawn(kFace);
    ASSERT_GT(one.colour.width(), 25) << "an emoji at size 40 is drawn in colour";
    EXPECT_LT(one.colour.width(), 60);
    const std::vector<Alias> aliases = {{kFace + "Bo", 1, true},        {"Bo" + kFrance, 1, true},
                                        {kFrance + kGermany, 2, false}, {"Bo" + kThumbTone, 1, true},
                                        {kFamily, 1, false},            {"Ana " + kFamily + " Bo", 1, true},
                                        {kCouple + "Bo", 1, true}};
    for (const Alias& a : aliases) {
        SCOPED_TRACE(a.text);
        const Found f = drawn(a.text);
        EXPECT_GT(f.colour.count, a.emoji * one.colour.count / 3) << "colour, not a box's outline";
        EXPECT_NEAR(f.colour.width(), a.emoji * one.colour.width(), a.emoji * one.colour.width() / 4.0)
            << "one picture per emoji";
        if (a.latin) {
            EXPECT_GT(f.ink.count, 40) << "the letters are drawn too";
            EXPECT_TRUE(f.ink.left < f.colour.left || f.ink.right > f.colour.right) << "beside the emoji";
        }
    }
    const Found hebrew = drawn("\u05E9\u05E8\u05D4" + kFace);  // a right-to-left name with an emoji
    EXPECT_NEAR(hebrew.colour.width(), one.colour.width(), one.colour.width() / 4.0);
    EXPECT_GT(hebrew.ink.count, 40);
}

// Dark text on a light panel (the sign-in panel, an alert's leaderboard) tints its letters,
// not the emoji.
TEST_F(Emoji, DarkTextLeavesTheEmojiInTheirOwnColours) {
    auto label = show("Bo" + kFace, Color::black(), Color::white());
    shoot();
    Found f = look(true);
    EXPECT_GT(f.colour.count, 300);
    EXPECT_GT(f.ink.count, 40);
    label->setFontColor(Color::rgba(0, 0, 0.6, 1));  // a new colour for the same text
    shoot();
    f = look(false);
    EXPECT_GT(f.colour.count, 300);

    view_.presentAlert({"Leaderboard", "1. Bo" + kFrance + " 4700\n2. " + kFamily + " 900", {"OK"}, nullptr});
    shoot();
    const Found board = look(true);
    EXPECT_GT(board.colour.count, 200) << "the flag and the family in the alert's lines";
    EXPECT_GT(board.ink.count, 100);
}

// A text field keeps the end of what is typed in view: the emoji at the end is measured as
// drawn, so it shows whole at the box's edge, with the caret after it.
TEST_F(Emoji, AFieldScrolledToItsEndShowsTheEmojiThere) {
    auto field = show("WWWWWWWWWW" + kFamily + "|", Color::white(), Color::rgba(0.2, 0.2, 0.2, 1));
    field->setHorizontalAlignment(LabelNode::HorizontalAlignment::Left);
    field->setPosition(100, 100);
    field->setTextBox({{0, -15}, {150, 60}});
    shoot();
    const Found f = look(false);
    const Found one = drawn(kFace);
    EXPECT_NEAR(f.colour.width(), one.colour.width(), one.colour.width() / 4.0) << "the family, whole";
    EXPECT_GE(f.colour.left, 100);
    EXPECT_LE(f.ink.right, 250) << "nothing beyond the box";
    EXPECT_GT(f.ink.right, f.colour.right) << "the caret after the emoji";
}

// Measuring agrees with drawing: a flag pair is two emoji wide, a family one.
TEST_F(Emoji, TheMeasurerKnowsAnEmojiIsOnePicture) {
    TextMeasurer& m = *textMeasurer();
    const double face = m.measure("System", kFace, 40).width;
    ASSERT_GT(face, 25);
    EXPECT_NEAR(m.measure("System", kFamily, 40).width, face, face / 10);
    EXPECT_NEAR(m.measure("System", kFrance + kGermany, 40).width, 2 * face, face / 5);
    EXPECT_NEAR(m.measure("System", "Bo" + kThumbTone, 40).width, m.measure("System", "Bo", 40).width + face,
                face / 5);
}

// Breaking a line, cutting a name short or erasing its last character never splits a flag,
// a skin tone or a family, with the fonts' measurer or without one.
TEST_F(Emoji, ClustersStayWholeWhenLinesBreakAndCharactersAreErased) {
    for (bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "measured" : "estimated");
        if (!measured) setTextMeasurer(nullptr);
        struct Erase {
            std::string before, after;
        };
        for (const Erase& e : std::vector<Erase>{{"Bo" + kFamily, "Bo"},
                                                 {kFrance + kGermany, kFrance},
                                                 {"Bo" + kThumbTone, "Bo"},
                                                 {"Bo" + kFace, "Bo"},
                                                 {"Jos\u00E9", "Jos"},
                                                 {"", ""}}) {
            std::string text = e.before;
            eraseLastCharacter(text);
            EXPECT_EQ(text, e.after);
        }
        TextMeasurer& m = measurerOrEstimate();
        const std::string name = kFamily + kFrance + kGermany + kThumbTone + kFace;
        std::string joined;
        for (const std::string& line : wrapText(m, {"System", 40}, name, 10)) {
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        EXPECT_EQ(joined, name);
        EXPECT_EQ(m.characterBreaks(name).size(), 5u) << "five emoji";
    }
}

// Without the emoji font, names still draw (the fallback fonts' glyphs or boxes), in
// black and white, and the game says so once.
TEST(EmojiWithoutTheFont, NamesStillDrawAndTheGameSaysSoOnce) {
    if (!TTF_WasInit()) {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    ::testing::internal::CaptureStderr();
    for (int cache = 0; cache < 2; ++cache) {
        sdl::FontCache fonts;
        fonts.useEmojiFont("/nonexistent/NotoColorEmoji.ttf");
        for (const std::string& alias : {kFace + "Bo", "Bo" + kFrance, kFrance + kGermany, "Bo" + kThumbTone, kFamily}) {
            sdl::RenderedText r = fonts.render("System", alias, 30);
            ASSERT_NE(r.surface, nullptr) << alias;
            EXPECT_FALSE(r.pictures);
            SDL_FreeSurface(r.surface);
        }
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::size_t times = 0;
    for (std::size_t at = said.find("no colour emoji font"); at != std::string::npos;
         at = said.find("no colour emoji font", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << said;
}

}  // namespace
