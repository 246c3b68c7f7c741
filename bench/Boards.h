#pragma once
// The benchmarks' fixed positions, from their board texts.
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/BoardText.h"

// One board per text, in order; a text that does not parse stops the program.
inline std::vector<xalvor::Grille> Boards(std::span<const char* const> texts) {
  std::vector<xalvor::Grille> boards;
  for (const char* text : texts) {
    xalvor::Grille g;
    std::string error;
    if (!xalvor::ParseBoardText(text, g, error)) throw std::runtime_error(error);
    boards.push_back(g);
  }
  return boards;
}
