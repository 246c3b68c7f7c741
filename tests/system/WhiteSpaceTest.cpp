// White space at the ends of a name or a text: every Unicode white space character goes as an
// ASCII space does, whatever stands inside stays.

#include "platform/system/WhiteSpace.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Every character with Unicode's White_Space property, and characters that are no white space
// though they draw little or nothing.
constexpr const char* kWhiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f",
    "\u205f", "\u3000"};
constexpr const char* kNoWhiteSpace[] = {"\u200b", "\u200d", "\u2060", "\ufeff", "\u180e", "\u3164", "\u2800", "_"};

TEST(WhiteSpace, EveryUnicodeWhiteSpaceGoesFromEitherEndOnly) {
    for (const std::string space : kWhiteSpace) {
        SCOPED_TRACE(testing::PrintToString(space));
        const std::string inner = "Mia" + space + "Bo";
        EXPECT_EQ(withoutWhiteSpaceAround(space + inner + space), inner);
        EXPECT_EQ(withoutWhiteSpaceAround(space + " " + space + "Mia"), "Mia");
        EXPECT_EQ(withoutLeadingWhiteSpace(space + "Mia" + space), "Mia" + space);
        EXPECT_EQ(withoutTrailingWhiteSpace(space + "Mia" + space), space + "Mia");
        EXPECT_EQ(withoutWhiteSpaceAround(space + space), "");
    }
    for (const std::string other : kNoWhiteSpace) {
        SCOPED_TRACE(testing::PrintToString(other));
        EXPECT_EQ(withoutWhiteSpaceAround(other + "Mia" + other), other + "Mia" + other);
    }
}

// Bytes that are no UTF-8 stop the trimming where they stand, and are kept.
TEST(WhiteSpace, BytesThatAreNoTextAreKept) {
    EXPECT_EQ(withoutWhiteSpaceAround(" \xe3\x80 Mia"), "\xe3\x80 Mia");  // U+3000 cut short
    EXPECT_EQ(withoutWhiteSpaceAround("Mia\xff\u00a0"), "Mia\xff");
    EXPECT_EQ(withoutWhiteSpaceAround(""), "");
}

}  // namespace
