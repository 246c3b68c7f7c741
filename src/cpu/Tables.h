#pragma once
// The CPU's test tables, flat and in the order in which they are tried.

#include <span>

#include "cpu/Motifs.h"

namespace xalvor::cpu {

/// Three in a column or a row that one token completes: 21 stacked tests,
/// then 96 horizontal gap tests grouped by target column.
std::span<const Test> TestsTroisEnLigne();
/// Three on a diagonal that one token completes: 96 gap tests grouped by target column.
std::span<const Test> TestsDiagonale();
/// Gaps that the next token dropped below them would make playable: 168 tests.
std::span<const Test> TestsInterdiction();

/// Pair tables of the four strengths: easy 12, normal 72, hard 237, expert 408 tests.
std::span<const Test> TableFacile();
std::span<const Test> TableNormal();
std::span<const Test> TableDifficile();
std::span<const Test> TableExtreme();

}  // namespace xalvor::cpu
