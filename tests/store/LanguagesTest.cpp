/*
 * Tests the platform's language-preference functions: reading a list of language tags from the
 * environment through an injected lookup, parsing a comma-separated override, and setting and
 * clearing a process-wide preferred list. The environment test swaps a global map that a fake
 * getenv reads, so each case sees only its own variables. The override test ends by clearing the
 * list, after which the preferred list equals what the environment gives.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/system/Languages.h"

namespace {

// Global because fakeGetenv is a plain function pointer with no capture; each case assigns the
// whole map before calling.
std::map<std::string, std::string> gEnv;

// Unset names give nullptr as getenv does; the returned pointer stays valid only until gEnv is
// next assigned.
const char* fakeGetenv(const char* name) {
  auto it = gEnv.find(name);
  return it == gEnv.end() ? nullptr : it->second.c_str();
}

struct EnvCase {
  std::map<std::string, std::string> env;
  std::vector<std::string> expected;
};

// Cases show LANGUAGE (colon-separated) first, then LC_ALL, LC_MESSAGES, LANG; an empty value or
// "::" falls through, '.' and '@' suffixes are dropped, '_' becomes '-', and C or POSIX yields an
// empty list.
TEST(Languages, ReadsTheEnvironmentInOrder) {
  const std::vector<EnvCase> cases = {
      {{{"LANG", "fr_FR.UTF-8"}}, {"fr-FR"}},
      {{{"LANGUAGE", "pt_BR:pt:en"}, {"LANG", "fr_FR.UTF-8"}}, {"pt-BR", "pt", "en"}},
      {{{"LANGUAGE", ""}, {"LC_MESSAGES", "de_AT@euro"}, {"LANG", "fr_FR"}}, {"de-AT"}},
      {{{"LANGUAGE", "::"}, {"LC_ALL", "sv_SE.UTF-8"}, {"LANG", "fr_FR"}}, {"sv-SE"}},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "nl_NL"}, {"LANG", "fr_FR"}}, {"nl-NL"}},
      // The first locale that is set decides, even the C locale.
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, {}},
      {{{"LANG", "C.UTF-8"}}, {}},
      {{{"LANG", "POSIX"}}, {}},
      {{}, {}},
      {{{"LANGUAGE", "C:vi_VN"}}, {"vi-VN"}},
  };
  for (const EnvCase& c : cases) {
    gEnv = c.env;
    // The message uses count before operator[] so it inserts no keys into gEnv.
    EXPECT_EQ(platform::languagesFromEnvironment(fakeGetenv), c.expected)
        << "LANG=" << (gEnv.count("LANG") ? gEnv["LANG"] : "")
        << " LANGUAGE=" << (gEnv.count("LANGUAGE") ? gEnv["LANGUAGE"] : "");
  }
}

TEST(Languages, OverrideFromTheCommandLine) {
  EXPECT_EQ(platform::parseLanguageList("de-CH,fr-FR"),
            (std::vector<std::string>{"de-CH", "fr-FR"}));
  EXPECT_EQ(platform::parseLanguageList(",en,,"), (std::vector<std::string>{"en"}));
  EXPECT_TRUE(platform::parseLanguageList("").empty());

  platform::setPreferredLanguages({"it-IT", "en"});
  EXPECT_EQ(platform::preferredLanguages(), (std::vector<std::string>{"it-IT", "en"}));
  platform::setPreferredLanguages({});
  EXPECT_TRUE(platform::preferredLanguages().empty());
  // After clearing, the result matches a direct read of the real environment.
  platform::clearPreferredLanguages();
  EXPECT_EQ(platform::preferredLanguages(), platform::languagesFromEnvironment());
}

}  // namespace
