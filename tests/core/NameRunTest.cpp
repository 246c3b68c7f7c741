// A name in a line of words as a run of its own: the isolate marks around it, none inside it,
// and each line of a wrapped text standing alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/NameRun.h"
#include "platform/core/TextLayout.h"

namespace {

#define FSI "\u2068"
#define PDI "\u2069"

using platform::balancedLine;
using platform::nameRun;
using platform::withoutIsolates;

TEST(NameRun, ANameIsIsolatedWithNoDirectionControlLeftInside) {
    const struct {
        const char* name;
        const char* run;
    } cases[] = {
        {"Bo", FSI "Bo" PDI},
        {"שרה", FSI "שרה" PDI},
        {"", ""},
        // A control in a name could end its run early or turn what follows it.
        {"\u202eBo", FSI "Bo" PDI},
        {"Bo" PDI "\u200f\u061c", FSI "Bo" PDI},
        {"\u2066\u202a\u200e", ""},
        {"a\u200db", FSI "a\u200db" PDI},  // a joiner is no direction control
    };
    for (const auto& c : cases) EXPECT_EQ(nameRun(c.name), c.run) << c.name;
}

TEST(NameRun, EachLineOfACutTextClosesWhatItOpensAndOpensWhatItCloses) {
    const struct {
        const char* line;
        const char* alone;
    } cases[] = {
        {"vous invite", "vous invite"},
        {FSI "Bo" PDI " vous invite", FSI "Bo" PDI " vous invite"},
        {FSI "שרה ש", FSI "שרה ש" PDI},
        {"רה" PDI " vous invite", FSI "רה" PDI " vous invite"},
        {"רה" PDI " et " FSI "ש", FSI "רה" PDI " et " FSI "ש" PDI},
        {"\u2067x", "\u2067x" PDI},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(balancedLine(c.line), c.alone) << c.line;
    EXPECT_EQ(withoutIsolates(FSI "שרה" PDI " vous invite \u2066x\u2067"), "שרה vous invite x");
    EXPECT_EQ(platform::drawnCodePoints(FSI "שרה" PDI " 9"), 5u);
}

// Without fonts, the estimate gives the marks no room, and a long name cut between lines
// keeps a run of its own on each.
TEST(NameRun, WrappedTextKeepsANameCutBetweenLinesARunOnEachLine) {
    platform::TextMeasurer& m = platform::measurerOrEstimate();
    const platform::TextStyle style{"System", 10};
    EXPECT_EQ(platform::lineWidth(m, style, nameRun("Bo") + " x"), platform::lineWidth(m, style, "Bo x"));
    std::string name;
    for (int i = 0; i < 10; ++i) name += "ש";  // 10 of the 18 characters a line holds
    const std::string text = nameRun(name + " " + name) + " vous invite à une partie.";
    const std::vector<std::string> lines = platform::wrapText(m, style, text, 100);
    ASSERT_GE(lines.size(), 3u);
    std::string read;
    for (const std::string& line : lines) {
        EXPECT_EQ(balancedLine(line), line);
        read += withoutIsolates(line) + ' ';
    }
    EXPECT_EQ(read, name + " " + name + " vous invite à une partie. ") << "cut at the spaces, every character kept";
    EXPECT_EQ(lines[0], nameRun(name));
    EXPECT_EQ(lines[1].rfind(nameRun(name) + " vous", 0), 0u) << lines[1];

    // Shortened with an ellipsis, a name keeps its run closed.
    const auto cut = platform::withEllipsis(m, style, "1. " FSI, name, PDI " 900001", 80);
    ASSERT_TRUE(cut);
    EXPECT_EQ(balancedLine(*cut), *cut);
    EXPECT_NE(cut->find("\u2026" PDI " 900001"), std::string::npos) << *cut;
}

}  // namespace
