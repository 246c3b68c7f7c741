// xalvor-cli db-init --data DIR [--lang TAG[,TAG...]] [--size WxH]
// Runs the game's first-start database set-up on DIR, as the game does at start-up with
// those preferred languages and that view size in points. Silent on success.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Command.h"
#include "platform/system/Languages.h"
#include "store/Store.h"

namespace {

// Parses "WxH" with decimal sides ("767.5x1024").
bool parseSize(const std::string& text, double& width, double& height) {
  size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto number = [](const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && s.find_first_not_of("0123456789.") == std::string::npos;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

int dbInit(const std::vector<std::string>& args) {
  static const std::set<std::string> kOptions = {"--data", "--lang", "--size"};
  for (size_t i = 0; i < args.size(); i += 2) {
    if (kOptions.count(args[i]) == 0) return xcli::fail("db-init: unknown argument " + args[i]);
  }
  std::string error, data, lang, size;
  if (!xcli::option(args, "--data", data, error) || data.empty()) {
    return xcli::fail(error.empty() ? "db-init: --data DIR is required" : "db-init: " + error);
  }
  if (xcli::option(args, "--lang", lang, error)) {
    platform::setPreferredLanguages(platform::parseLanguageList(lang));
  }
  double width = 0, height = 0;
  if (xcli::option(args, "--size", size, error) && !parseSize(size, width, height)) {
    return xcli::fail("db-init: --size wants WIDTHxHEIGHT in points, e.g. 768x1024, not " + size);
  }
  if (!error.empty()) return xcli::fail("db-init: " + error);

  // The store's own report would repeat the reason; the probe prints it once below.
  store::setRapport([](const std::string&) {});
  store::ResultatBase result =
      store::Store(data).DATABASE(store::Dimensions::fromView(width, height));
  store::setRapport(nullptr);
  if (!result.ok()) return xcli::fail("db-init: " + result.erreur);
  return 0;
}

}  // namespace

XALVOR_CLI_COMMAND("db-init", dbInit);
