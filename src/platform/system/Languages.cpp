/*
 * Turns the player's language choice into language tags, most preferred first. A list set for the
 * run is held in a function-local static and, while set, wins over the environment. Otherwise
 * LANGUAGE is read as a colon list, falling back to the first set one of LC_ALL, LC_MESSAGES and
 * LANG.
 */
#include "platform/system/Languages.h"

#include <cstdlib>
#include <optional>

namespace platform {
namespace {

// Once set, even an empty list is returned as the preference, and the environment is ignored.
std::optional<std::vector<std::string>>& overrideList() {
  static std::optional<std::vector<std::string>> list;
  return list;
}

const char* systemGetenv(const char* name) {
  return std::getenv(name);
}

}  // namespace

std::string localeToLanguageTag(const std::string& locale) {
  // Example: "fr_FR.UTF-8@euro" is cut at index 5, giving "fr_FR" and then "fr-FR". "C.UTF-8" cuts
  // to "C" and gives "".
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "";
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

std::vector<std::string> languagesFromEnvironment(const char* (*getenv)(const char*)) {
  if (getenv == nullptr) getenv = systemGetenv;
  std::vector<std::string> tags;
  if (const char* list = getenv("LANGUAGE"); list != nullptr) {
    std::string rest = list;
    size_t start = 0;
    // The `<=` also reads the piece after the last colon, so "fr_FR::en" gives "fr-FR" and "en",
    // skipping the empty middle piece.
    while (start <= rest.size()) {
      size_t end = rest.find(':', start);
      if (end == std::string::npos) end = rest.size();
      std::string tag = localeToLanguageTag(rest.substr(start, end - start));
      if (!tag.empty()) tags.push_back(tag);
      start = end + 1;
    }
    // A LANGUAGE made only of "C", "POSIX" or empty items falls through to the locale variables.
    if (!tags.empty()) return tags;
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The first locale that is set decides, even when it is "C".
    std::string tag = localeToLanguageTag(value);
    if (!tag.empty()) tags.push_back(tag);
    return tags;
  }
  return tags;
}

std::vector<std::string> parseLanguageList(const std::string& commaList) {
  std::vector<std::string> tags;
  size_t start = 0;
  while (start <= commaList.size()) {
    size_t end = commaList.find(',', start);
    if (end == std::string::npos) end = commaList.size();
    // Example: "fr,,en," gives "fr" and "en".
    if (end > start) tags.push_back(commaList.substr(start, end - start));
    start = end + 1;
  }
  return tags;
}

std::vector<std::string> preferredLanguages() {
  if (overrideList()) return *overrideList();
  return languagesFromEnvironment();
}

void setPreferredLanguages(std::vector<std::string> tags) {
  overrideList() = std::move(tags);
}

void clearPreferredLanguages() {
  overrideList().reset();
}

}  // namespace platform
