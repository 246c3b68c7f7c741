/*
 * Tests the wire helpers: base64 round trips of every byte value, refusal of malformed base64,
 * splitting a buffer into finished lines while keeping the unfinished tail, and the rules for
 * valid names.
 */
#include <gtest/gtest.h>

#include "net/Wire.h"

using namespace ::net;

TEST(Wire, Base64RoundTripsEveryLengthAndByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Lengths 0 to 5 hit every remainder modulo 3, so every padding case; 256 covers every byte
    // value.
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 255, 256}) {
        const std::string bytes = all.substr(0, n);
        const auto back = fromBase64(toBase64(bytes));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, bytes) << n;
    }
    EXPECT_EQ(toBase64("Man"), "TWFu");
    EXPECT_EQ(toBase64("Ma"), "TWE=");
}

TEST(Wire, MalformedBase64IsRefused) {
    for (const char* bad : {"abc", "TW=u", "TWE", "T===", "TWFu====", "TW\nu", "TWE=TWFu"}) {
        EXPECT_FALSE(fromBase64(bad)) << bad;
    }
}

TEST(Wire, LinesAreSplitAndOverlongOnesRefused) {
    // "thr" has no newline, so it must stay in the buffer.
    std::string buffer = "one\ntwo\nthr";
    std::vector<std::string> lines;
    ASSERT_TRUE(takeLines(buffer, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(buffer, "thr");

    // A line one past kMaxLine with no newline yet is refused.
    std::string huge(kMaxLine + 1, 'x');
    lines.clear();
    EXPECT_FALSE(takeLines(huge, lines));
}

TEST(Wire, NamesRefuseEmptyLongAndControlCharacters) {
    EXPECT_TRUE(validName("Zoé"));
    EXPECT_FALSE(validName(""));
    EXPECT_FALSE(validName(std::string(kMaxName + 1, 'a')));
    EXPECT_FALSE(validName("a\nb"));
}
