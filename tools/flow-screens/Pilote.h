#pragma once
// A game scene presented in a view and played frame by frame: taps on the columns, a CPU
// that plays given columns, and the events (sounds, timers, notifications) kept in order.
// Shared by the flow tests and the flow-screens tool; each step that waits says whether
// what it waited for came.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/Flux.h"
#include "platform/core/Events.h"
#include "platform/core/View.h"
#include "scene/GameScene.h"
#include "scene/ZonesPlateau.h"

namespace flowplay {

class Pilote {
public:
    virtual ~Pilote() { flow::RemplaceCpu({}); }

    /// Builds a scene of type T on a longueur x largeur screen (the database already made)
    /// and presents it; no frame has run yet.
    template <class T>
    void Presente(int longueur, int largeur) {
        view = std::make_unique<platform::View>(platform::Size{double(largeur), double(longueur)});
        scene = scene::GameScene::cree<T>({double(largeur), double(longueur)});
        view->presentScene(scene);
        platform::EventLog::instance().clear();
    }

    /// The CPU plays these columns, in order, instead of choosing.
    void CpuJoue(std::vector<int> colonnes) {
        coupsCpu.insert(coupsCpu.end(), colonnes.begin(), colonnes.end());
        flow::RemplaceCpu([this](const scene::GameScene&) {
            if (coupsCpu.empty()) return 1;
            const int c = coupsCpu.front();
            coupsCpu.pop_front();
            return c;
        });
    }

    void Frame(double dt = 1.0 / 60) {
        view->frame(dt);
        auto e = platform::EventLog::instance().takeAll();
        journal.insert(journal.end(), e.begin(), e.end());
    }
    /// Frames for `secondes` of game time.
    void Pendant(double secondes) {
        for (int i = 0; i < int(secondes * 60 + 0.5); ++i) Frame();
    }
    /// Frames until `fait` holds (at most `max` seconds); false when it never did.
    bool JusquA(const std::function<bool()>& fait, double max = 10) {
        for (int i = 0; i < int(max * 60); ++i) {
            if (fait()) return true;
            Frame();
        }
        return fait();
    }

    double U() const { return scene->unites.UniteColonne; }
    platform::Point Colonne(int n) const {
        const double yB = scene->L(scene::kBasPlateau), yT = scene->L(scene::kHautPlateau);
        return {(scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * U(), (yB + yT) / 2};
    }
    void Tap(platform::Point p) {
        view->touchDown(p);
        view->flushInput();
        Frame();
        view->touchUp(p);
        view->flushInput();
    }
    /// Taps the Replay / Continue button under the board.
    void ToucheBouton() {
        Tap({4 * U(), (scene->L({.mh = 0.5, .ur = 0.75}) + scene->L(scene::kBasPlateau)) / 2});
    }
    /// Waits for the local side's running clock, then taps column n; false when no turn came.
    bool Joue(int n) {
        if (!JusquA([&] { return scene->JoueurActif == 1 && scene->EtapeJeu == 10; })) return false;
        Tap(Colonne(n));
        return true;
    }
    /// Frames until the next end of a fall has run.
    bool AttendFinChute() {
        const int avant = Compte("timer:FinChute");
        return JusquA([&] { return Compte("timer:FinChute") > avant; });
    }
    /// Plays the local side's columns in turn (the CPU or the other player answering in
    /// between) and returns once the last move has been judged.
    bool Manche(const std::vector<int>& colonnes) {
        return std::all_of(colonnes.begin(), colonnes.end(), [this](int c) { return Joue(c) && AttendFinChute(); });
    }

    bool Ligne() const {
        const auto& k = scene->combinaisons;
        return k.CombinaisonVerticale || k.CombinaisonHorizontale || k.CombinaisonDiagonaleBas ||
               k.CombinaisonDiagonaleHaut;
    }
    /// Plays a round that `gagnant` (1 or 2) wins with four in column 1, the other player
    /// spreading tokens on the right.
    bool GagneManche(int gagnant) {
        int perdant = 0;
        if (!JusquA([&] { return !Ligne(); }, 12)) return false;  // the board of the new round
        while (!Ligne()) {
            if (!JusquA([&] { return scene->JoueurActif == 1 && scene->EtapeJeu == 10; })) return false;
            const int joueur = scene->TourAdversaire == 1 ? 2 : 1;
            Tap(Colonne(joueur == gagnant ? 1 : 7 - perdant++ % 3));
            if (!AttendFinChute()) return false;
        }
        return true;
    }
    /// Frames until the game that a won round ends is over (2 s after the round).
    bool FinPartie() { return JusquA([&] { return scene->EtatManche == 1; }, 2.1); }

    int Compte(const std::string& e) const { return int(std::count(journal.begin(), journal.end(), e)); }

    std::unique_ptr<platform::View> view;
    std::shared_ptr<scene::GameScene> scene;
    std::deque<int> coupsCpu;
    std::vector<std::string> journal;
};

}  // namespace flowplay
