#pragma once
// What the achievements panel calls each achievement of the game network, in each language of
// the game's text table.

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The name of achievement `id` ("grp.facile1" ...) in row `langage` (0..10) of the text table,
/// English for any other row; nullptr for an id the game does not report.
const char* achievementName(std::string_view id, int langage);

/// The achievements panel's list for the ids the network holds: one name a line, in the game's
/// order (each strength from easy to expert, then online), then any id the game does not know,
/// as it stands, in the order given.
std::string achievementList(const std::vector<std::string>& ids, int langage);

}  // namespace app
