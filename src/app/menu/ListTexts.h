#pragma once
// The texts of the panels that list names (the leaderboard, the achievements): one entry a
// line, each name marked so that the alert shortens it, not the rest of its line, when the line
// is wider than the box.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Alert.h"
#include "platform/network/Records.h"

namespace app {

/// A list's text and the names in it.
struct ListText {
    std::string message;
    std::vector<platform::TextSpan> names;
};

/// The first `count` entries of a leaderboard, one a line: "rank. alias score".
ListText leaderboardList(const std::vector<platform::network::Score>& scores, std::size_t count);

/// The achievements' names for the ids the network holds (see achievementList), one a line.
ListText achievementsList(const std::vector<std::string>& ids, int langage);

}  // namespace app
