// The settings store: first-start creation of the database file, and the load a scene
// makes when it is built (settings plus one language's texts).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store/Store.h"

namespace {

namespace fs = std::filesystem;

fs::path dossierTemporaire() {
  std::string modele = (fs::temp_directory_path() / "xalvor-bench-XXXXXX").string();
  return ::mkdtemp(modele.data());
}

void BM_PremierDemarrage(benchmark::State& state) {
  const fs::path racine = dossierTemporaire();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dossier = racine / std::to_string(n++);
    fs::create_directories(dossier);
    store::Store store(dossier, {"fr-FR"});
    state.ResumeTiming();
    store::ResultatBase r = store.DATABASE(store::Dimensions{568, 320});
    if (r.etat != store::EtatBase::Creee) state.SkipWithError(r.erreur.c_str());
  }
  fs::remove_all(racine);
}
BENCHMARK(BM_PremierDemarrage)->Unit(benchmark::kMillisecond);

void BM_ChargementParametresEtTextes(benchmark::State& state) {
  const fs::path dossier = dossierTemporaire();
  store::Store store(dossier, {"sv"});
  store.DATABASE(store::Dimensions{568, 320});
  for (auto _ : state) {
    store::Parametres p = store.Parametre();
    store::Textes t = store.Texte(p.Langage);
    benchmark::DoNotOptimize(t(53).size());
  }
  fs::remove_all(dossier);
}
BENCHMARK(BM_ChargementParametresEtTextes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
