#include "app/ListTexts.h"

#include "app/AchievementNames.h"
#include "platform/core/NameRun.h"
#include "store/Phrases.h"

namespace app {

ListText leaderboardList(const std::vector<platform::network::Score>& scores, std::size_t count) {
    ListText out;
    for (std::size_t i = 0; i < scores.size() && i < count; ++i) {
        const auto& s = scores[i];
        if (i) out.message += '\n';
        out.message += std::to_string(s.rank);
        out.message += ". ";
        // The alias as a run of its own, so that the rank stays at the row's start and the
        // score at its end whatever the alias's direction; the span is the name inside its
        // run, which the alert shortens when the row is too wide.
        const std::string run = store::NomPuisTexte(s.alias, "");  // "" or the alias between its marks
        const std::size_t inside =
            run.empty() ? 0 : run.size() - platform::kNameRunStart.size() - platform::kNameRunEnd.size();
        out.names.push_back({out.message.size() + platform::kNameRunStart.size(), inside});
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
