// Time of one win scan over a fixed set of positions: empty, mid-game, full
// draws and boards with runs in one or several directions.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>
#include <vector>

#include "Boards.h"
#include "board/VerificationFin.h"

namespace {

const char* const kPositions[] = {
    "//////",                                            // empty
    "1/2/12/21/1/2/",                                    // opening
    "121/2112/1221/21/12/2/1",                           // mid-game, no run
    "1212/2121/1122/2211/12/21/",                        // mid-game, no run
    "112211/221122/112211/221122/112211/221122/112211",  // full board, draw
    "12//1111////",                                      // vertical
    "2/21/21/21/21/21/",                                 // horizontal five
    "1/21/221/2221///",                                  // rising four
    "2221/221/21/1///",                                  // falling four
    "1221/2121/2211/1111/221/21/1",                      // all four directions
};

// One iteration = one scan; the positions and both colours take turns.
void BM_VerificationFin(benchmark::State& state) {
  const std::vector<xalvor::Grille> boards = Boards(kPositions);
  size_t i = 0;
  int32_t couleur = xalvor::kJaune;
  for (auto _ : state) {
    xalvor::Combinaisons rec;
    xalvor::VerificationFin(boards[i], couleur, rec);
    benchmark::DoNotOptimize(rec);
    if (++i == boards.size()) {
      i = 0;
      couleur = couleur == xalvor::kJaune ? xalvor::kRouge : xalvor::kJaune;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerificationFin)->Repetitions(10)->ReportAggregatesOnly(true);

// Each position on its own, yellow to scan.
void BM_VerificationFinPosition(benchmark::State& state) {
  const xalvor::Grille g = Boards(kPositions)[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    xalvor::Combinaisons rec;
    xalvor::VerificationFin(g, xalvor::kJaune, rec);
    benchmark::DoNotOptimize(rec);
  }
  state.SetLabel(kPositions[state.range(0)]);
}
BENCHMARK(BM_VerificationFinPosition)->DenseRange(0, std::size(kPositions) - 1);

}  // namespace

BENCHMARK_MAIN();
