// Player names in any script: fallback fonts glyph by glyph, right-to-left runs in display
// order, and the game's own texts left on their own fonts.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/Bidi.h"
#include "platform/sdl/Fonts.h"
#include "platform/sdl/Utf8.h"
#include "store/Phrases.h"
#include "store/TexteData.h"

using namespace platform::sdl;
namespace fs = std::filesystem;

namespace {

// Typed text reaches the fields as UTF-8: X's ISO 8859-1 bytes are read as such.
TEST(TypedText, IsUtf8WhateverTheKeyLookupGave) {
    EXPECT_EQ(typedText("José 日"), "José 日");
    EXPECT_EQ(typedText("\xB4"), "\u00B4");  // a dead acute without an input context
    EXPECT_EQ(typedText("Jos\xE9"), "José");
    EXPECT_EQ(typedText(""), "");
}

struct BidiCase {
    std::string name, logical, shown;
};
void PrintTo(const BidiCase& c, std::ostream* os) { *os << c.name; }

class BidiOrder : public ::testing::TestWithParam<BidiCase> {};

TEST_P(BidiOrder, RightToLeftRunsShowInReadingOrder) {
    EXPECT_EQ(visualOrder(GetParam().logical), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BidiOrder,
    ::testing::Values(BidiCase{"latinOnly", "Taro", "Taro"},
                      BidiCase{"hebrewOnly", "שלום", "םולש"},
                      BidiCase{"latinThenHebrew", "abc שלום", "abc םולש"},
                      // A line that starts in Hebrew reads from the right: the Latin word goes left.
                      BidiCase{"hebrewThenLatin", "שלום abc", "abc םולש"},
                      BidiCase{"arabicWithDigits", "علي 42", "42 يلع"},
                      BidiCase{"mirroredBracket", "(שלום)", "(םולש)"},
                      BidiCase{"invalidUtf8", "a\xff" "b", "a\xff" "b"}),
    [](const auto& info) { return info.param.name; });

TEST(Bidi, RunsComeLeftToRightWithTheirDirection) {
    const auto runs = visualRuns("Player שלום abc");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Player ");
    EXPECT_FALSE(runs[0].rightToLeft);
    EXPECT_EQ(runs[1].text, "שלום") << "in reading order; the shaper reverses it";
    EXPECT_TRUE(runs[1].rightToLeft);
    EXPECT_EQ(runs[2].text, " abc");
    EXPECT_TRUE(hasRightToLeft("Player שלום"));
    EXPECT_FALSE(hasRightToLeft("Ñandú Café Việt"));
    EXPECT_TRUE(visualRuns("").empty());
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        }
    }
    // Lit pixels (alpha over half) of a rendered text.
    static int inked(const RenderedText& r) {
        if (!r.surface) return 0;
        SDL_LockSurface(r.surface);
        int n = 0;
        for (int y = 0; y < r.surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(r.surface->pixels) + y * r.surface->pitch);
            for (int x = 0; x < r.surface->w; ++x) n += (row[x] >> 24) > 128;
        }
        SDL_UnlockSurface(r.surface);
        return n;
    }
    FontCache fonts;
};

// Japanese, Chinese, Arabic, Hebrew, Thai and Devanagari names in each game font (the fonts
// of scripts/setup have no Korean).
TEST_F(Text, NamesInOtherScriptsGetRealGlyphsFromAFallbackFont) {
    for (const char* file : {"truetype/droid/DroidSansFallbackFull.ttf", "truetype/noto/NotoSansArabic-Regular.ttf",
                             "truetype/noto/NotoSansThai-Regular.ttf", "truetype/noto/NotoSansDevanagari-Regular.ttf"})
        if (!fs::exists(std::string("/usr/share/fonts/") + file)) GTEST_SKIP() << file << " is not installed (scripts/setup)";
    const std::vector<std::string> names = {"山田さくら", "王小明", "محمد", "דוד", "สมชาย", "राहुल"};
    for (const char* gameFont : {"Copperplate-Bold", "AvenirNextCondensed-HeavyItalic", "System"}) {
        TTF_Font* primary = fonts.font(fontFaceFor(gameFont).file, 24);
        ASSERT_NE(primary, nullptr) << gameFont;
        const bool bold = fontFaceFor(gameFont).file.find("Bold") != std::string::npos;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(gameFont) + " " + name);
            EXPECT_TRUE(fonts.needsFallback(primary, name));
            for (std::size_t i = 0; i < name.size();) {
                const char32_t cp = decodeUtf8(name, i);
                // The font chosen has the glyph: no box is drawn.
                TTF_Font* chosen = fonts.fontFor(cp, primary, 24, bold);
                EXPECT_TRUE(TTF_GlyphIsProvided32(chosen, cp)) << "U+" << std::hex << int(cp);
            }
            RenderedText r = fonts.render(gameFont, name, 24);
            EXPECT_GT(inked(r), 20);
            if (r.surface) SDL_FreeSurface(r.surface);
        }
    }
}

TEST_F(Text, AFallbackGlyphIsNotTheMissingGlyphBox) {
    // The primary font alone draws the box for 山; through the fallback it is the real glyph.
    TTF_Font* primary = fonts.font(fontFaceFor("System").file, 40);
    ASSERT_NE(primary, nullptr);
    TTF_Font* chosen = fonts.fontFor(U'山', primary, 40, false);
    if (chosen == primary) GTEST_SKIP() << "no CJK font installed";
    SDL_Surface* box = TTF_RenderUTF8_Blended(primary, "山", SDL_Color{255, 255, 255, 255});
    RenderedText glyph = fonts.render("System", "山", 40);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(glyph.surface, nullptr);
    EXPECT_NE(inked({box, 0}), inked(glyph));
    SDL_FreeSurface(box);
    SDL_FreeSurface(glyph.surface);

    // A character no installed font has still draws (the box) without failing.
    EXPECT_EQ(fonts.fontFor(0x10FFFD, primary, 40, false), primary);
    RenderedText unknown = fonts.render("System", "a\U0010FFFDb", 40);
    EXPECT_NE(unknown.surface, nullptr);
    if (unknown.surface) SDL_FreeSurface(unknown.surface);
}

TEST_F(Text, WrappedTextWithANameWrapsAndKeepsEveryLine) {
    RenderedText one = fonts.renderWrapped("System", "王小明", 20, 400);
    RenderedText wrapped = fonts.renderWrapped("System", "王小明 invites you to play a game of four in a row", 20, 150);
    ASSERT_NE(one.surface, nullptr);
    ASSERT_NE(wrapped.surface, nullptr);
    EXPECT_LE(wrapped.surface->w, 150 + 40);
    EXPECT_GE(wrapped.surface->h, 3 * one.surface->h) << "several lines";
    SDL_FreeSurface(one.surface);
    SDL_FreeSurface(wrapped.surface);
}

// The isolate marks around a name draw nothing: a line with a Latin name in its run is drawn
// as the same line without them, no box where they stand.
TEST_F(Text, TheMarksAroundANameInALineDrawNothing) {
    for (const char* gameFont : {"System", "Copperplate-Bold", "AvenirNextCondensed-HeavyItalic"}) {
        SCOPED_TRACE(gameFont);
        const RenderedText marked = fonts.render(gameFont, store::NomPuisTexte("Bo", "vous invite"), 24);
        const RenderedText plain = fonts.render(gameFont, "Bo vous invite", 24);
        ASSERT_TRUE(marked.surface && plain.surface);
        EXPECT_EQ(marked.surface->w, plain.surface->w);
        EXPECT_EQ(inked(marked), inked(plain));
        SDL_FreeSurface(marked.surface);
        SDL_FreeSurface(plain.surface);
    }
}

// The eleven languages' texts are drawn as before, by their own fonts alone.
TEST_F(Text, TheGamesOwnTextsNeedNoFallback) {
    for (const char* gameFont : {"Copperplate-Bold", "AvenirNextCondensed-HeavyItalic", "AvenirNextCondensed-BoldItalic", "System"}) {
        TTF_Font* f = fonts.font(fontFaceFor(gameFont).file, 20);
        ASSERT_NE(f, nullptr);
        for (int language = 0; language < store::kNombreLangages; ++language)
            for (int n = 1; n <= store::kNombreTextes; ++n) {
                const std::string text(store::TexteParDefaut(language, n));
                EXPECT_FALSE(fonts.needsFallback(f, text)) << gameFont << " language " << language << " text " << n << ": " << text;
            }
    }
}

}  // namespace
