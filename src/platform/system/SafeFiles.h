#pragma once
// Reading what comes from outside the program (files of the data folder, scripts, paths named
// in the environment, stored text) without hanging, crashing or running out of memory: only
// regular files of a bounded size are read, JSON is parsed only when its nesting stays shallow,
// and text is checked as UTF-8 before it reaches anything that needs it well-formed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/SafeRead.h"  // readFile, openFile

namespace platform {

/// Deepest nesting of arrays and objects parseJsonBounded() accepts.
inline constexpr int kJsonDepthCap = 64;

/// True when `path` names nothing, or a regular file (through links): the test a database file
/// passes before it is opened, so that a FIFO or a device never blocks or feeds the opener.
bool missingOrRegularFile(const std::string& path);

/// True when no array or object in `text` nests deeper than `maxDepth` (brackets inside
/// strings do not count). Runs in one pass with no recursion, whatever the input.
bool jsonDepthWithin(std::string_view text, int maxDepth);

/// Parses `text` as JSON when its nesting stays within `maxDepth`; otherwise, or when it is not
/// JSON, returns a discarded value (is_discarded()). Never throws.
nlohmann::json parseJsonBounded(std::string_view text, int maxDepth = kJsonDepthCap);

/// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past
/// U+10FFFF, no sequence cut short).
bool isValidUtf8(std::string_view text);

/// Serialises `value` compactly (or with `indent` spaces); text that is not valid UTF-8 is
/// written with replacement characters instead of throwing.
std::string dumpJsonSafe(const nlohmann::json& value, int indent = -1);

}  // namespace platform
