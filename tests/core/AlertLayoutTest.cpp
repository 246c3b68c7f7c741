// Alerts laid out from their text as measured: lines broken where they may, long words broken
// between characters, names in lists shortened with an ellipsis, a message too long for the
// view drawn smaller and at last cut short.
#include "platform/core/Alert.h"
#include "platform/core/TextLayout.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Every code point half the pixel size wide; lines 1.2 times it high.
class HalfWidth : public TextMeasurer {
public:
    TextMetrics measure(const std::string&, const std::string& text, int px) override {
        double n = 0;
        for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return {0.5 * px * n, 1.2 * px, 0.9 * px, false};
    }
};

class AlertLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { setTextMeasurer(measurer_); }
    void TearDown() override { setTextMeasurer(nullptr); }

    static bool inside(const Rect& inner, const Rect& outer) {
        constexpr double e = 1e-9;
        return inner.origin.x >= outer.origin.x - e && inner.origin.y >= outer.origin.y - e &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + e &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + e;
    }
    // The box inside the view, every line inside the box, each line below the one before, the
    // message below the title, the buttons below the message, labels in their buttons.
    static void expectOrdered(const AlertLayout& l, Size view) {
        EXPECT_TRUE(inside(l.box, {{0, 0}, view}));
        double above = l.box.origin.y + l.box.size.height;
        for (const auto* part : {&l.titleLines, &l.messageLines})
            for (const AlertLine& line : *part) {
                EXPECT_TRUE(inside(line.frame, l.box)) << line.text;
                EXPECT_LE(line.frame.origin.y + line.frame.size.height, above + 1e-9) << line.text;
                above = line.frame.origin.y;
            }
        for (const Rect& b : l.buttons) EXPECT_LE(b.origin.y + b.size.height, above - 8) << "room above the buttons";
        ASSERT_EQ(l.buttonLabels.size(), l.buttons.size());
        for (std::size_t i = 0; i < l.buttons.size(); ++i) EXPECT_TRUE(inside(l.buttonLabels[i].frame, l.buttons[i]));
    }

    std::shared_ptr<HalfWidth> measurer_ = std::make_shared<HalfWidth>();
};

TEST_F(AlertLayoutTest, TextBreaksAtSpacesAndALongWordBetweenCharacters) {
    const TextStyle style{"System", 10};  // 5 points a character
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab cd ef", 25, {"ab cd", "ef"}},
        {"ab cd ef", 100, {"ab cd ef"}},
        {"abcdefghij kl", 20, {"abcd", "efgh", "ij", "kl"}},
        {"one\n\ntwo", 100, {"one", "", "two"}},
        {"éèàù", 10, {"éè", "àù"}},          // two-byte letters stay whole
        {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 20, {"e\xCC\x81" "e\xCC\x81", "e\xCC\x81"}},  // an accent stays with its letter
        {"", 10, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapText(*measurer_, style, c.text, c.width), c.lines) << c.text;
}

TEST_F(AlertLayoutTest, ACharacterKeepsItsMarksAndJoinersWhole) {
    // A letter and its accent, a thumb and its skin tone, two people joined by a joiner.
    const std::string text = "e\xCC\x81" "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA6" "x";
    EXPECT_EQ(measurer_->characterBreaks(text), (std::vector<std::size_t>{3, 11, 22, 23}));
    EXPECT_EQ(measurer_->lineBreaks("ab  cd e"), (std::vector<std::size_t>{4, 7, 8}));
}

TEST_F(AlertLayoutTest, ANameIsShortenedWithAnEllipsisAndWhatFollowsItStays) {
    const TextStyle style{"System", 10};
    EXPECT_EQ(withEllipsis(*measurer_, style, "1. ", "Maximilian", " 42", 60).value(), "1. Maxim\u2026 42");
    EXPECT_EQ(withEllipsis(*measurer_, style, "1. ", "Max Power", " 42", 55).value(), "1. Max\u2026 42") << "no space before it";
    EXPECT_EQ(withEllipsis(*measurer_, style, "1. ", "Maximilian", " 42", 35).value(), "1. \u2026 42");
    EXPECT_FALSE(withEllipsis(*measurer_, style, "1. ", "Maximilian", " 42", 30)) << "not even the ellipsis fits";
}

TEST_F(AlertLayoutTest, AListKeepsEachNameOnOneLineWithItsScore) {
    const std::string longName(60, 'W');
    Alert a{"Leaderboard", "1. " + longName + " 42\n2. Bo 7\n3. " + longName + " 5", {"OK"}, {}};
    a.names = {{3, longName.size()}, {3 + longName.size() + 4 + 3, 2}, {3 + longName.size() + 4 + 8 + 3, longName.size()}};
    const AlertLayout l = layoutAlert(a, {320, 480});
    ASSERT_EQ(l.messageLines.size(), 3u);
    EXPECT_EQ(l.messageLines[0].text.substr(0, 4), "1. W");
    EXPECT_NE(l.messageLines[0].text.find("W\u2026 42"), std::string::npos) << l.messageLines[0].text;
    EXPECT_EQ(l.messageLines[1].text, "2. Bo 7");
    EXPECT_NE(l.messageLines[2].text.find("W\u2026 5"), std::string::npos) << l.messageLines[2].text;
    expectOrdered(l, {320, 480});
    // Without names the same text is wrapped whole.
    a.names.clear();
    EXPECT_GT(layoutAlert(a, {320, 480}).messageLines.size(), 3u);
}

TEST_F(AlertLayoutTest, ATallMessageIsDrawnSmallerThenCutSoThatTheAlertStaysInTheView) {
    std::string lines = "line 0";
    for (int i = 1; i < 20; ++i) lines += "\nline " + std::to_string(i);
    const Alert some{"Title", lines, {"No", "Yes"}, {}};
    const AlertLayout smaller = layoutAlert(some, {301, 392});
    EXPECT_LT(smaller.messageFontSize, 13);
    EXPECT_GE(smaller.messageFontSize, 7);
    EXPECT_EQ(smaller.messageLines.size(), 20u);
    expectOrdered(smaller, {301, 392});

    for (int i = 20; i < 200; ++i) lines += "\nline " + std::to_string(i);
    const AlertLayout cut = layoutAlert({"Title", lines, {"OK"}, {}}, {301, 392});
    EXPECT_EQ(cut.messageFontSize, 7);
    ASSERT_LT(cut.messageLines.size(), 200u);
    EXPECT_EQ(cut.messageLines.back().text.substr(cut.messageLines.back().text.size() - 3), "\u2026");
    expectOrdered(cut, {301, 392});
}

TEST_F(AlertLayoutTest, AWideButtonLabelIsDrawnSmallerThenShortened) {
    const AlertLayout l = layoutAlert({"T", "", {std::string(20, 'x'), std::string(40, 'y')}, {}}, {320, 480});
    ASSERT_EQ(l.buttonLabels.size(), 2u);
    EXPECT_EQ(l.buttonLabels[0].fontSize, 11);
    EXPECT_EQ(l.buttonLabels[0].text, std::string(20, 'x'));
    EXPECT_EQ(l.buttonLabels[1].text.substr(l.buttonLabels[1].text.size() - 3), "\u2026");
    expectOrdered(l, {320, 480});
}

TEST_F(AlertLayoutTest, WithoutAMeasurerTheAlertIsLaidOutFromAnEstimate) {
    setTextMeasurer(nullptr);
    const AlertLayout l = layoutAlert({"Quit?", std::string(300, 'a'), {"No", "Yes"}, {}}, {320, 480});
    EXPECT_GT(l.messageLines.size(), 5u);
    expectOrdered(l, {320, 480});
}

}  // namespace
