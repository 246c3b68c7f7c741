// xalvor-cli aliases --names FILE [--show N]
// Reads a list of names (UTF-8, one per line, repeats counted once) and prints how many the
// alias rules refuse (with each reason and its count), how many of the names accepted share a
// key with another name of the list (in how many groups of names that count as one), and how
// many of them would be refused as taken were the names registered one after the other. --show N also
// prints up to N refused names and N groups of names that count as one.
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Command.h"
#include "net/Alias.h"

namespace {

// Disjoint sets of names, joined when they share a key.
struct Groups {
  std::vector<std::size_t> parent;
  std::size_t root(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
};

int aliases(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); i += 2) {
    if (args[i] != "--names" && args[i] != "--show") return xcli::fail("aliases: unknown argument " + args[i]);
  }
  std::string path, show = "0", error;
  if (!xcli::option(args, "--names", path, error)) {
    return xcli::fail("aliases: " + (error.empty() ? std::string("missing --names FILE") : error));
  }
  if (!xcli::option(args, "--show", show, error) && !error.empty()) return xcli::fail("aliases: " + error);
  const std::size_t examples = static_cast<std::size_t>(std::strtoul(show.c_str(), nullptr, 10));
  std::ifstream in(path);
  if (!in) return xcli::fail("aliases: cannot read " + path);

  std::set<std::string> seen;
  std::vector<std::string> taken;
  std::vector<std::vector<std::string>> keysTaken;
  std::map<std::string, std::size_t> reasons;
  std::size_t names = 0, refused = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !seen.insert(line).second) continue;
    ++names;
    const auto why = net::aliasProblem(line);
    const auto keys = why ? std::nullopt : net::aliasKeys(line);
    if (!keys) {
      ++refused;
      const std::string reason = why ? net::aliasProblemText(*why) : "no key";
      if (reasons[reason]++ < examples) std::printf("refused: %s (%s)\n", line.c_str(), reason.c_str());
      continue;
    }
    taken.push_back(line);
    keysTaken.push_back(*keys);
  }

  Groups groups{std::vector<std::size_t>(taken.size())};
  std::iota(groups.parent.begin(), groups.parent.end(), 0);
  std::unordered_map<std::string, std::size_t> holder;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    for (const auto& key : keysTaken[i]) {
      const auto [at, fresh] = holder.emplace(key, i);
      if (!fresh) groups.parent[groups.root(i)] = groups.root(at->second);
    }
  }
  std::map<std::size_t, std::vector<std::string>> byRoot;
  for (std::size_t i = 0; i < taken.size(); ++i) byRoot[groups.root(i)].push_back(taken[i]);
  std::size_t colliding = 0, groupCount = 0, shown = 0;
  for (const auto& [root, members] : byRoot) {
    if (members.size() < 2) continue;
    colliding += members.size();
    ++groupCount;
    if (shown++ >= examples) continue;
    std::string line = "one:";
    for (const auto& name : members) line += " " + name;
    std::printf("%s\n", line.c_str());
  }

  std::printf("names %zu\nrefused %zu\n", names, refused);
  for (const auto& [reason, count] : reasons) std::printf("  %zu %s\n", count, reason.c_str());
  // Of each group the name registered first is served; the others are refused as taken.
  std::printf("colliding %zu in %zu groups (taken %zu)\n", colliding, groupCount, colliding - groupCount);
  return 0;
}

}  // namespace

XALVOR_CLI_COMMAND("aliases", aliases);
