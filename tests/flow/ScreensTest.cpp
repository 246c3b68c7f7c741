// Pictures of the match flow through the off-screen renderer of the headless `screenshot`
// command: the countdown, a running move clock, a won level, the end of a two-player
// series. Written only when XALVOR_SCREENS names a folder.

#include <cstdlib>

#include "FluxFixture.h"
#include "platform/core/Renderer.h"
#include "platform/sdl/Backend.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

class Ecrans : public Partie {
protected:
    void SetUp() override {
        Partie::SetUp();
        const char* d = std::getenv("XALVOR_SCREENS");
        if (!d || !*d) GTEST_SKIP() << "set XALVOR_SCREENS to a folder to write the pictures";
        dossierImages = d;
        scenetest::fs::create_directories(dossierImages);
        platform::setFrameRenderer(std::make_shared<platform::sdl::OffscreenRenderer>());
    }
    void TearDown() override {
        platform::setFrameRenderer(nullptr);
        Partie::TearDown();
    }
    void Photo(const std::string& nom) {
        std::string erreur;
        ASSERT_TRUE(platform::frameRenderer()->renderToPng(
            *view, (dossierImages / (nom + ".png")).string(), erreur))
            << erreur;
    }
    scenetest::fs::path dossierImages;
};

TEST_F(Ecrans, OnePlayerGame) {
    Ouvre<scene::Jeu>(667, 375, 3);
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }));
    Photo("countdown");
    CpuJoue({7, 7, 7, 7, 7, 6, 6});
    Manche({1, 2});
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
    Pendant(6.3);
    Photo("move-clock");
    Manche({3, 4});
    Manche({1, 2, 3, 4});
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 1; }, 2.2));
    Pendant(0.1);
    Photo("level-won");
}

TEST_F(Ecrans, TwoPlayerSeriesEnd) {
    Ouvre<scene::JeuDouble>(667, 375);
    for (int g : {2, 1, 2, 1, 2}) {
        GagnePartie(g);
        ToucheBouton();
    }
    GagnePartie(2);
    Pendant(0.1);
    Photo("series-end");
}

}  // namespace
