// A whole one-player game played headless as fast as the game clock allows: the scene, its
// physics, the CPU at the normal strength and the player tapping columns, frame by frame at
// 1/60 s with no waiting. Reports simulated frames per second of wall time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Random.h"
#include "scene/Scenes.h"
#include "scene/ZonesPlateau.h"
#include "store/Store.h"

namespace {

namespace fs = std::filesystem;

// A data folder with the game's database for a 667 x 375 screen, removed at the end.
struct Dossier {
    Dossier() {
        chemin = fs::temp_directory_path() / ("xalvor-bench-game-" + std::to_string(::getpid()));
        fs::remove_all(chemin);
        fs::create_directories(chemin);
        platform::setDataFolder(chemin.string());
        store::Store s(chemin, {"en-US"});
        s.DATABASE(store::Dimensions{667, 375});
        store::Parametres p = s.Parametre();
        p.Difficulte = 2;
        s.MAJParametre(p);
    }
    ~Dossier() {
        platform::setDataFolder("");
        fs::remove_all(chemin);
    }
    fs::path chemin;
};

// Plays one game to its end (the Replay or Continue button) and returns its frames.
int64_t UnePartie(uint64_t graine) {
    platform::seedRandom(graine);
    platform::View view({375, 667});
    auto jeu = scene::GameScene::cree<scene::Jeu>(view.size());
    view.presentScene(jeu);
    const double U = jeu->unites.UniteColonne;
    const double y = (jeu->L(scene::kBasPlateau) + jeu->L(scene::kHautPlateau)) / 2;
    int64_t frames = 0;
    int coup = 0;
    while (jeu->EtatManche != 1 && frames < 200000) {
        if (jeu->JoueurActif == 1 && jeu->EtapeJeu == 10) {
            // The player taps the next column with room, in a fixed spread order.
            static constexpr int kOrdre[7] = {4, 3, 5, 2, 6, 1, 7};
            int c = kOrdre[coup++ % 7];
            for (int k = 0; k < 7 && jeu->HauteurColonne(c) >= 6; ++k) c = kOrdre[coup++ % 7];
            const platform::Point p{(scene::kBandes[c - 1] + scene::kBandes[c]) / 2 * U, y};
            view.touchDown(p);
            view.flushInput();
            view.frame(1.0 / 60);
            view.touchUp(p);
            view.flushInput();
            frames += 1;
        }
        view.frame(1.0 / 60);
        frames += 1;
    }
    return frames;
}

void BM_PartieComplete(benchmark::State& state) {
    Dossier dossier;
    int64_t frames = 0;
    uint64_t graine = 1;
    for (auto _ : state) frames += UnePartie(graine++);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["frames_per_second"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartieComplete)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
