#pragma once
// A game scene presented in a view and driven like the headless driver does: touches at
// board places, exact 1/60 s frames, and the events and states seen after each frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/core/Events.h"
#include "platform/core/View.h"
#include "scene/ZonesPlateau.h"

namespace scenetest {

class PartieTest : public DataFolderTest {
protected:
    /// Builds a scene of type T on a longueur x largeur screen, presents it and runs one
    /// frame, after which the player has the touches.
    template <class T = scene::JeuDouble>
    void Ouvre(int longueur, int largeur) {
        fs::remove(dossier / store::kNomFichier);  // the stored screen size is the first one
        view = std::make_unique<platform::View>(platform::Size{double(largeur), double(longueur)});
        auto s = Scene<T>(longueur, largeur);
        scene = s;
        view->presentScene(s);
        Frame();
        // The round opens with a 2 s wait and the countdown; then the player has the touches.
        for (int i = 0; i < 480 && scene->JoueurActif != 1; ++i) Frame();
        platform::EventLog::instance().clear();
    }

    double U() const { return scene->unites.UniteColonne; }
    double yB() const { return scene->L(scene::kBasPlateau); }
    double yT() const { return scene->L(scene::kHautPlateau); }
    double yP() const { return scene->L(scene::kHautAppui); }
    /// Middle of column n's touch band, halfway up the board.
    platform::Point Colonne(int n) const {
        return {(scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * U(), (yB() + yT()) / 2};
    }

    void Frame() { view->frame(1.0 / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Down(platform::Point p) { view->touchDown(p), view->flushInput(); }
    void Move(platform::Point p) { view->touchMove(p), view->flushInput(); }
    void Up(platform::Point p) { view->touchUp(p), view->flushInput(); }
    /// The driver's "tap": down, one frame, up.
    void Tap(platform::Point p) {
        Down(p);
        Frame();
        Up(p);
    }

    /// Taps column n and runs frames until the end of the fall has handed the touches back
    /// (at most 5 s); false when it never came.
    bool Joue(int n) {
        Tap(Colonne(n));
        return AttendTour();
    }
    /// Taps column n for a move that ends the round and runs frames until its end of fall
    /// has judged it (at most 5 s); false when that never came.
    bool Termine(int n) {
        Tap(Colonne(n));
        for (int i = 0; i < 300; ++i) {
            Frame();
            const auto& k = scene->combinaisons;
            if (k.CombinaisonVerticale || k.CombinaisonHorizontale || k.CombinaisonDiagonaleBas ||
                k.CombinaisonDiagonaleHaut)
                return true;
        }
        return false;
    }
    /// Runs frames until the player has the touches again (at most 5 s); false if never.
    bool AttendTour() {
        for (int i = 0; i < 300; ++i) {
            Frame();
            if (scene->JoueurActif == 1) return true;
        }
        return false;
    }

    int Compte(const std::vector<std::string>& evenements, const std::string& e) const {
        return int(std::count(evenements.begin(), evenements.end(), e));
    }

    /// Column n's fill counts as a list, for compact expectations.
    std::vector<int> Hauteurs() {
        std::vector<int> h;
        for (int c = 1; c <= 7; ++c) h.push_back(scene->HauteurColonne(c));
        return h;
    }

    std::unique_ptr<platform::View> view;
    std::shared_ptr<scene::GameScene> scene;
};

}  // namespace scenetest
