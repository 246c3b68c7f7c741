// flow-screens FOLDER: pictures of the match flow that only long games reach, drawn by the
// off-screen renderer of the headless `screenshot` command: the countdown, a running move
// clock and a won level of a one-player game, and the end of a two-player series.
// tools/screens.sh runs it beside its own pictures.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "Pilote.h"
#include "platform/core/Renderer.h"
#include "platform/sdl/Backend.h"
#include "platform/system/DataFolder.h"
#include "scene/Scenes.h"
#include "store/Store.h"

namespace {

namespace fs = std::filesystem;

// The screen the pictures are taken on, in points.
constexpr int kLongueur = 667, kLargeur = 375;

// One game played in a data folder of its own, removed afterwards.
class Seance : public flowplay::Pilote {
public:
    Seance(fs::path images, const std::string& nom, int difficulte) : images_(std::move(images)), nom_(nom) {
        std::string pattern = (fs::temp_directory_path() / "xalvor-flow-screens-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        dossier_ = pattern;
        platform::setDataFolder(dossier_.string());
        store::Store base(dossier_, {"en-US"});
        base.DATABASE(store::Dimensions{kLongueur, kLargeur});
        store::Parametres p = base.Parametre();
        p.Difficulte = difficulte;
        base.MAJParametre(p);
    }
    ~Seance() override {
        view.reset();
        scene.reset();
        platform::setDataFolder("");
        std::error_code ec;
        if (!dossier_.empty()) fs::remove_all(dossier_, ec);
    }
    Seance(const Seance&) = delete;
    Seance& operator=(const Seance&) = delete;

    bool pret() const { return !dossier_.empty(); }
    /// False, said on stderr, when `fait` is false: the game did not reach `attendu`.
    bool verifie(bool fait, const char* attendu) const {
        if (!fait) std::cerr << "flow-screens: " << nom_ << ": " << attendu << " never came\n";
        return fait;
    }
    /// Writes the view as FOLDER/`image`.png.
    bool photo(const std::string& image) const {
        std::string erreur;
        if (platform::frameRenderer()->renderToPng(*view, (images_ / (image + ".png")).string(), erreur)) return true;
        std::cerr << "flow-screens: " << image << ".png: " << erreur << '\n';
        return false;
    }

private:
    fs::path images_, dossier_;
    std::string nom_;
};

// Against the CPU at the third strength, the CPU's moves given: the countdown, the move
// clock of the second game, and the level won after three games.
bool unJoueur(const fs::path& images) {
    Seance s(images, "one-player game", 3);
    if (!s.pret()) return false;
    s.Presente<scene::Jeu>(kLongueur, kLargeur);
    if (!s.verifie(s.JusquA([&] { return s.scene->EtapeJeu == 2; }), "the countdown") || !s.photo("countdown"))
        return false;
    s.CpuJoue({7, 7, 7, 7, 7, 6, 6});
    if (!s.verifie(s.Manche({1, 2}), "the first game's moves")) return false;
    if (!s.verifie(s.JusquA([&] { return s.scene->EtapeJeu == 10; }), "the player's turn")) return false;
    s.Pendant(6.3);
    if (!s.photo("move-clock")) return false;
    if (!s.verifie(s.Manche({3, 4}) && s.Manche({1, 2, 3, 4}), "the last games' moves")) return false;
    if (!s.verifie(s.JusquA([&] { return s.scene->EtatManche == 1; }, 2.2), "the level's end")) return false;
    s.Pendant(0.1);
    return s.photo("level-won");
}

// Two players on one machine, the series decided in the sixth game.
bool serieADeux(const fs::path& images) {
    Seance s(images, "two-player series", 1);
    if (!s.pret()) return false;
    s.Presente<scene::JeuDouble>(kLongueur, kLargeur);
    for (int gagnant : {2, 1, 2, 1, 2}) {
        if (!s.verifie(s.GagneManche(gagnant) && s.GagneManche(gagnant) && s.FinPartie(), "a game's end")) return false;
        s.ToucheBouton();
    }
    if (!s.verifie(s.GagneManche(2) && s.GagneManche(2) && s.FinPartie(), "the series' end")) return false;
    s.Pendant(0.1);
    return s.photo("series-end");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: flow-screens FOLDER\n";
        return 2;
    }
    const fs::path images = argv[1];
    std::error_code ec;
    fs::create_directories(images, ec);
    if (!fs::is_directory(images, ec)) {
        std::cerr << "flow-screens: cannot make the folder " << images.string() << '\n';
        return 1;
    }
    platform::setFrameRenderer(std::make_shared<platform::sdl::OffscreenRenderer>());
    const bool ok = unJoueur(images) && serieADeux(images);
    platform::setFrameRenderer(nullptr);
    return ok ? 0 : 1;
}
