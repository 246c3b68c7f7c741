/*
 * Maps the first preferred language tag to a `ChoixLangue` by scanning a fixed table of tag groups
 * in order; the first exact match decides. No match, or an empty first entry, returns the
 * default-constructed value {1, 0}.
 */
#include "store/ChoixLangage.h"

#include <array>
#include <string_view>

namespace store {
namespace {

struct Groupe {
  std::array<std::string_view, 4> tags;  // unused slots stay empty
  ChoixLangue choix;
};

// Checked in this order; the first group holding the tag decides.
constexpr std::array<Groupe, 12> kGroupes{{
    {{"fr-FR", "fr-CA", "fr-US", "fr"}, {0, 0}},
    {{"en-US", "en-AU", "en-CA", "en"}, {1, 0}},
    {{"pt-US", "pt-PT", "pt"}, {2, 0}},
    {{"es-US", "es-ES", "es"}, {3, 0}},
    {{"de-US", "de-DE", "de"}, {4, 0}},
    {{"it-US", "it-IT", "it"}, {5, 0}},
    {{"en-GB", "en-IN"}, {6, 0}},
    {{"pt-BR"}, {7, 0}},
    {{"es-MX"}, {8, 0}},
    {{"sv-US", "sv-SV", "sv"}, {9, 0}},
    {{"nl-US", "nl-NL", "nl"}, {10, 0}},
    {{"vi-US", "vi-VI", "vi"}, {6, 1}},
}};

}  // namespace

ChoixLangue ChoixLangage(const std::vector<std::string>& preferredLanguages) {
  // Only the first entry counts: {"de-AT", "fr"} gives {1, 0}, because "de-AT" is in no group.
  if (preferredLanguages.empty() || preferredLanguages.front().empty()) return {};
  const std::string& first = preferredLanguages.front();
  for (const Groupe& groupe : kGroupes) {
    for (std::string_view tag : groupe.tags) {
      // An exact comparison: "en-GB" reaches the seventh group and gives {6, 0}, while "en-gb" or
      // "en-NZ" match nothing.
      if (!tag.empty() && tag == first) return groupe.choix;
    }
  }
  return {};
}

}  // namespace store
