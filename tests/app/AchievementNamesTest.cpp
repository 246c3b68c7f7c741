// The achievements panel names each achievement in the game's language, in the game's order,
// and shows an id it does not know as it stands.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/words/AchievementNames.h"
#include "net/Protocol.h"

namespace {

using app::achievementList;
using app::achievementName;

TEST(AchievementNames, EveryIdHasItsOwnNameInEveryLanguage) {
    for (int langage = 0; langage < 11; ++langage) {
        std::set<std::string> names;
        for (std::string_view id : net::kAchievements) {
            const char* name = achievementName(id, langage);
            ASSERT_NE(name, nullptr) << id << " row " << langage;
            EXPECT_NE(std::string_view(name), id);
            names.insert(name);
            // The British and Mexican rows read the English and Spanish names; the others have
            // their own words.
            const std::string english = achievementName(id, 1);
            if (langage == 6) {
                EXPECT_EQ(name, english);
            } else if (langage == 8) {
                EXPECT_STREQ(name, achievementName(id, 3));
            } else if (langage != 1) {
                EXPECT_NE(name, english) << "row " << langage;
            }
        }
        EXPECT_EQ(names.size(), net::kAchievements.size()) << "row " << langage;
    }
    EXPECT_EQ(achievementName("grp.extreme3", 1), nullptr);
    EXPECT_STREQ(achievementName("grp.normal3", -1), "Medium: mode completed");  // no such row: English
    EXPECT_STREQ(achievementName("grp.normal3", 11), "Medium: mode completed");
}

TEST(AchievementNames, TheListIsOneNameALineInTheGamesOrderThenUnknownIds) {
    struct Case {
        std::vector<std::string> ids;
        int langage;
        const char* shown;
    };
    const Case cases[] = {
        {{"grp.online1", "grp.extreme1", "grp.facile2", "grp.difficile3"}, 1,
         "Easy: two lines at once\nHard: mode completed\nExpert: 1st game won\nOnline: 11 points"},
        {{"grp.online3", "grp.facile1"}, 0, "Facile : 1re partie gagnée\nOnline : 101 points"},
        {{"grp.later", "grp.normal1", "grp.sooner"}, 9, "Normal: 1:a spelet vunnet\ngrp.later\ngrp.sooner"},
        {{"grp.later"}, 2, "grp.later"},
        {{}, 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(achievementList(c.ids, c.langage), c.shown);
}

}  // namespace
