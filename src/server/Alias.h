#pragma once
// Player aliases: which ones are acceptable, and the form in which two aliases are compared
// (so "Ana", "ANA" and "Ａｎａ" are one alias).

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// The comparison key of an alias: its NFKC case-folded form, with surrounding white space
/// dropped. Nothing for an alias a player may not take (empty, too long, control
/// characters, invalid UTF-8, or nothing left once folded).
std::optional<std::string> aliasKey(std::string_view alias);

}  // namespace server
