#include "app/ListTexts.h"

#include "app/AchievementNames.h"
#include "store/Phrases.h"

namespace app {

ListText leaderboardList(const std::vector<platform::network::Score>& scores, std::size_t count) {
    ListText out;
    for (std::size_t i = 0; i < scores.size() && i < count; ++i) {
        const auto& s = scores[i];
        if (i) out.message += '\n';
        out.message += std::to_string(s.rank);
        out.message += ". ";
        // The alias as it stands before the score: its trailing spaces dropped.
        out.names.push_back({out.message.size(), store::NomPuisTexte(s.alias, "").size()});
        out.message += store::NomPuisTexte(s.alias, std::to_string(s.value));
    }
    return out;
}

ListText achievementsList(const std::vector<std::string>& ids, int langage) {
    ListText out{achievementList(ids, langage), {}};
    out.names = platform::eachLine(out.message);
    return out;
}

}  // namespace app
