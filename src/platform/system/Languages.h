#pragma once
// The player's preferred languages, as language tags ("fr-FR", "en", ...),
// most preferred first.

#include <string>
#include <vector>

namespace platform {

/// The preferred languages: the list set by setPreferredLanguages() (--lang) if any,
/// else the one read from the environment by languagesFromEnvironment().
std::vector<std::string> preferredLanguages();

/// Replaces the preferred languages for the rest of the run (the --lang option).
void setPreferredLanguages(std::vector<std::string> tags);

/// Forgets a list set by setPreferredLanguages(); the environment decides again.
void clearPreferredLanguages();

/// Reads LANGUAGE (a colon list), else the first set one of LC_ALL, LC_MESSAGES, LANG.
/// Each locale name becomes a tag ("fr_FR.UTF-8" -> "fr-FR"); "C", "POSIX" and empty
/// names give no entry. `getenv` is a seam for tests.
std::vector<std::string> languagesFromEnvironment(const char* (*getenv)(const char*) = nullptr);

/// Turns one locale name into a language tag: drops ".codeset" and "@modifier" and
/// writes '_' as '-'. Returns "" for "C", "POSIX", "C.UTF-8" and the empty name.
std::string localeToLanguageTag(const std::string& locale);

/// Splits a comma-separated --lang value into tags, dropping empty items.
std::vector<std::string> parseLanguageList(const std::string& commaList);

}  // namespace platform
