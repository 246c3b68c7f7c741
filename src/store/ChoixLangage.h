#pragma once
// The default language of the settings row, chosen from the preferred languages.

#include <cstdint>
#include <string>
#include <vector>

namespace store {

/// A row of the text table and the stored `Pays` flag that go with a language tag.
struct ChoixLangue {
  std::int32_t Langage = 1;
  std::int32_t Pays = 0;
  bool operator==(const ChoixLangue&) const = default;
};

/// Chooses from the FIRST preferred language only, compared exactly (case-sensitive, no
/// prefix match) with the tags the game knows; anything else, or an empty list, is English.
ChoixLangue ChoixLangage(const std::vector<std::string>& preferredLanguages);

}  // namespace store
