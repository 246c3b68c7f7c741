// That the game network renamed the player, in each language of the text table: both names are
// in the sentence, each once and as a run of its own, the old one first.

#include <gtest/gtest.h>

#include <string>

#include "app/words/NetworkWords.h"
#include "platform/core/NameRun.h"
#include "store/TexteData.h"

namespace {

TEST(RenamedSentence, EachLanguageNamesTheOldAliasThenTheNewOneAsRunsOfTheirOwn) {
    const std::string was = platform::nameRun("Ana"), now = platform::nameRun("Bea");
    for (int row = -1; row <= store::kNombreLangages; ++row) {
        SCOPED_TRACE(row);
        const std::string s = app::renamedSentence(row, "Ana", "Bea");
        const auto at = s.find(was);
        ASSERT_NE(at, std::string::npos) << s;
        EXPECT_EQ(s.find(was, at + 1), std::string::npos) << s;
        ASSERT_NE(s.find(now), std::string::npos) << s;
        EXPECT_EQ(s.find(now), s.rfind(now)) << s;
        EXPECT_GT(s.find(now), at) << s;
        EXPECT_EQ(s.find('{'), std::string::npos) << s;
    }
    EXPECT_EQ(platform::withoutIsolates(app::renamedSentence(99, "Ana", "Bea")),
              "You were known as Ana; you are now Bea.");
}

}  // namespace
