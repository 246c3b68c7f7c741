// A letter typed with its accents as separate marks is drawn as one letter: in the game's
// sentences, in small capitals (the status line of a match) and in the plain faces, beside
// right-to-left names too. Drawn off screen by the window's drawer and compared pixel by pixel
// with the same letter typed precomposed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/LabelNode.h"
#include "platform/core/Scene.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/Clusters.h"
#include "scene/Photo.h"
#include "store/Phrases.h"
#include "store/TexteData.h"

namespace {

namespace fs = std::filesystem;
using platform::sdl::composedClusters;
using platform::sdl::smallCapitalCluster;

// The small-capitals face of the status line, its plain counterpart and two others.
const char* const kFonts[] = {"Copperplate-Bold", "Copperplate", "System", "AvenirNextCondensed-HeavyItalic"};

// "NAME text" as the status line of an online match writes it.
std::string statusLine(const std::string& name, int language, int column) {
    return store::NomPuisTexte(scene::CoupeNom(name), store::TexteParDefaut(language, column));
}

// One label drawn alone, white on black, from the left edge: grey levels of the whole frame.
struct Drawn {
    std::vector<int> grey;
    int left = 1 << 20, right = -1, ink = 0;  // inked columns and the sum of the ink
    int width() const { return right < left ? 0 : right - left + 1; }
};

constexpr int kWidth = 640, kHeight = 60;

Drawn draw(const char* font, const std::string& text) {
    const platform::Size size{kWidth, kHeight};
    platform::View view(size);
    auto scene = std::make_shared<platform::Scene>(size);
    scene->setBackgroundColor(platform::Color::black());
    auto label = platform::LabelNode::create(font);
    label->setText(text);
    label->setFontSize(22);
    label->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
    label->setPosition(10, 20);
    scene->addChild(label);
    view.presentScene(scene);
    const std::string file = (fs::temp_directory_path() / ("xalvor-marks-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    Drawn d;
    EXPECT_TRUE(platform::sdl::renderViewToPng(view, file, error)) << error;
    const auto image = platform::sdl::decodeImageFile(file);
    std::remove(file.c_str());
    if (!image) return d;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const int g = image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
            d.grey.push_back(g);
            if (g > 40) d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            d.ink += g;
        }
    return d;
}

// In French, German, Dutch and Portuguese sentences of the status line: the name typed with
// separate marks is drawn exactly as the name typed precomposed; in the other faces too.
TEST(Marks, ANameTypedWithSeparateMarksIsDrawnAsTypedPrecomposed) {
    const struct {
        std::string typed, precomposed;
    } names[] = {{"Rene\u0301e", "Ren\u00e9e"}, {"Ine\u0302s", "In\u00eas"}, {"Zoe\u0308 Nun\u0303ez", "Zo\u00eb Nu\u00f1ez"}};
    const struct {
        int language, column;
    } sentences[] = {{0, 67}, {4, 67}, {7, 66}, {2, 66}};  // fr, de offline; nl, pt gave up
    for (const char* font : kFonts)
        for (const auto& n : names)
            for (const auto [language, column] : sentences) {
                if (font != kFonts[0] && language != 0) continue;  // the other faces: in French
                const std::string typed = statusLine(n.typed, language, column);
                SCOPED_TRACE(std::string(font) + ": " + typed);
                const Drawn a = draw(font, typed);
                const Drawn b = draw(font, statusLine(n.precomposed, language, column));
                ASSERT_GT(b.ink, 0);
                EXPECT_EQ(a.width(), b.width());
                EXPECT_TRUE(a.grey == b.grey) << "drawn otherwise than the precomposed letters";
            }
}

// Columns where two drawings differ.
std::vector<int> changedColumns(const Drawn& a, const Drawn& b) {
    std::vector<int> out;
    for (std::size_t i = 0; i < a.grey.size() && i < b.grey.size(); ++i)
        if (a.grey[i] != b.grey[i]) out.push_back(static_cast<int>(i % kWidth));
    return out;
}

// A letter whose marks have no precomposed form (Yoruba e with a dot below and an acute)
// keeps them: the acute adds no width and is drawn over its letter, not beside it, in small
// capitals, in the plain faces, and beside a right-to-left name.
TEST(Marks, MarksWithoutAPrecomposedLetterAreDrawnOverTheirLetter) {
    const std::string hebrew = " \u05E9\u05E8\u05D4";
    for (const char* font : kFonts)
        for (const std::string& after : {std::string(), hebrew}) {
            SCOPED_TRACE(std::string(font) + ": Fe\u0323\u0301mi" + after);
            const Drawn withAcute = draw(font, "Fe\u0323\u0301mi" + after);
            const Drawn without = draw(font, "Fe\u0323mi" + after);
            EXPECT_EQ(withAcute.width(), without.width());
            EXPECT_GT(withAcute.ink, without.ink) << "the acute is drawn";
            // The letter's columns: from where F ends to where the letter ends.
            const int letterLeft = draw(font, "F").right - 1, letterRight = draw(font, "Fe\u0323").right + 2;
            for (int x : changedColumns(withAcute, without)) {
                EXPECT_GE(x, letterLeft);
                EXPECT_LE(x, letterRight);
            }
        }
}

// The text drawn: a cluster of a letter and marks becomes its precomposed letter where there
// is one; single characters, emoji sequences and bytes that are not UTF-8 stay as they are.
TEST(Marks, ClustersAreComposedWhereAPrecomposedLetterExists) {
    const struct {
        std::string text, drawn;
    } cases[] = {
        {"Rene\u0301e", "Ren\u00e9e"},
        {"Vie\u0323\u0302t", "Vi\u1ec7t"},           // two marks, either order typed
        {"Vie\u0302\u0323t", "Vi\u1ec7t"},
        {"Fe\u0323\u0301mi", "F\u1eb9\u0301mi"},     // no letter with both: the acute stays a mark
        {"\u304b\u3099", "\u304c"},                  // kana and its voicing mark
        {"\u212b \uf900", "\u212b \uf900"},          // single characters are never swapped
        {"\U0001F44D\U0001F3FD\u0301", "\U0001F44D\U0001F3FD\u0301"},
        {"Bo", "Bo"},
        {"", ""},
        {"a\xff\xfe\u0301", "a\xff\xfe\u0301"},
    };
    for (const auto& c : cases) EXPECT_EQ(composedClusters(c.text), c.drawn) << c.text;
}

// Small capitals: a lower-case Latin letter becomes its capital with its marks, one cluster;
// a capital, a letter without a capital and other scripts' letters stay as they are ("").
TEST(Marks, ASmallCapitalKeepsItsMarks) {
    const struct {
        std::string cluster, capital;
    } cases[] = {
        {"e", "E"},       {"\u00e9", "\u00c9"},           {"e\u0301", "\u00c9"},
        {"q\u0301", "Q\u0301"}, {"\u1eb9\u0301", "\u1eb8\u0301"}, {"\u1ec7", "\u1ec6"},
        {"\u0131", "I"}, {"\u00ff", "\u0178"},           {"E\u0301", ""},
        {"\u00df", ""},  {"\u03b1", ""},                 {"1", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(smallCapitalCluster(c.cluster), c.capital) << c.cluster;
}

}  // namespace
