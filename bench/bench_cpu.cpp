// Time of one CPU decision at each strength over a fixed set of mid-game
// positions, and the number of allocations on the decision path.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Boards.h"
#include "cpu/AdversaireAuto.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation of the program; the decision loop must add none.
// (GCC cannot see that these replacements pair malloc with free.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

// Mid-game positions, yellow to be the player. Most reach the last steps of
// the pipelines (no win, block or pattern holds), the slowest path.
const char* const kPositions[] = {
    "121/2112/1221/21/12/2/1",                 // opening of the middle game
    "1212/2121/1122/2211/12/21/",              // mid-game
    "12121/112//2/212/1/21",                   // one forbidden column
    "11/221/21/12//1/212",                     //
    "/212/21/112///",                          //
    "2//21/112/121/2/",                        //
    "122211/22/121/11221/21/1/12",             // full column, two forbidden
    "221211/2/121112/112212/212121/2/122121",  // every column with room forbidden
    "211/112/221//22122/12/11",                //
    "12/12/221////1",                          //
};

struct Hote : xalvor::CpuHost {
  void TombeColonne(int c) override { colonne = c; }
  int colonne = 0;
};

// One iteration = one decision at strength range(0); the positions take turns.
void BM_AdversaireAuto(benchmark::State& state) {
  const std::vector<xalvor::Grille> boards = Boards(kPositions);
  const auto difficulte = static_cast<int32_t>(state.range(0));
  static const uint32_t kNombres[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5};
  xalvor::FixedRandom alea(kNombres);
  xalvor::EtatCpu etat;
  Hote hote;
  size_t i = 0;
  const long avant = gAllocations.load();
  for (auto _ : state) {
    xalvor::AdversaireAuto(boards[i], difficulte, xalvor::kJaune, etat, hote, alea);
    benchmark::DoNotOptimize(hote.colonne);
    if (++i == boards.size()) i = 0;
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - avant));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdversaireAuto)
    ->ArgName("strength")
    ->DenseRange(1, 4)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
