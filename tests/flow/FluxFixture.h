#pragma once
// A game scene presented in a view and played frame by frame: taps on the columns, a CPU
// that plays given columns, and the events (sounds, timers, notifications) kept in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../scene/SceneFixture.h"
#include "flow/Flux.h"
#include "platform/core/Events.h"
#include "platform/core/View.h"
#include "scene/ZonesPlateau.h"

namespace flowtest {

using scenetest::fs::path;

class Partie : public scenetest::DataFolderTest {
protected:
    void TearDown() override {
        flow::RemplaceCpu({});
        view.reset();
        scene.reset();
        DataFolderTest::TearDown();
    }

    /// Builds a scene of type T on a longueur x largeur screen with the given CPU strength
    /// and presents it; no frame has run yet.
    template <class T>
    void Ouvre(int longueur, int largeur, int difficulte = 1) {
        Base(longueur, largeur);
        Reglages([&](store::Parametres& p) { p.Difficulte = difficulte; });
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
    /// Waits for the local side's running clock, then taps column n.
    void Joue(int n) {
        ASSERT_TRUE(JusquA([&] { return scene->JoueurActif == 1 && scene->EtapeJeu == 10; }))
            << "no turn for column " << n;
        Tap(Colonne(n));
    }
    /// Frames until the next end of a fall has run.
    bool AttendFinChute() {
        const int avant = Compte("timer:FinChute");
        return JusquA([&] { return Compte("timer:FinChute") > avant; });
    }
    /// Plays the local side's columns in turn (the CPU or the other player answering in
    /// between) and returns once the last move has been judged.
    void Manche(const std::vector<int>& colonnes) {
        for (int c : colonnes) {
            Joue(c);
            ASSERT_TRUE(AttendFinChute());
        }
    }

    bool Ligne() const {
        const auto& k = scene->combinaisons;
        return k.CombinaisonVerticale || k.CombinaisonHorizontale || k.CombinaisonDiagonaleBas ||
               k.CombinaisonDiagonaleHaut;
    }
    /// Plays a round that `gagnant` (1 or 2) wins with four in column 1, the other player
    /// spreading tokens on the right.
    void GagneManche(int gagnant) {
        int perdant = 0;
        ASSERT_TRUE(JusquA([&] { return !Ligne(); }, 12));  // the board of the new round
        while (!Ligne()) {
            ASSERT_TRUE(JusquA([&] { return scene->JoueurActif == 1 && scene->EtapeJeu == 10; }));
            const int joueur = scene->TourAdversaire == 1 ? 2 : 1;
            Tap(Colonne(joueur == gagnant ? 1 : 7 - perdant++ % 3));
            ASSERT_TRUE(AttendFinChute());
        }
    }
    /// A game of two rounds won by `gagnant`, up to its ending 2 s later.
    void GagnePartie(int gagnant) {
        for (int manche = 0; manche < 2; ++manche) {
            GagneManche(gagnant);
            if (manche == 0) {
                EXPECT_EQ(TexteDe(scene->LabelDepart), "");  // a round won shows no text
                EXPECT_EQ(TexteDe(scene->LabelScore), gagnant == 1 ? "1 : 0" : "0 : 1");
            }
        }
        ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 1; }, 2.1));
    }

    int Compte(const std::string& e) const { return int(std::count(journal.begin(), journal.end(), e)); }
    std::string Texte(int n) const { return scene->TexteColonne(n); }
    static std::string TexteDe(const scene::LabelPtr& l) { return l ? l->text() : "<none>"; }
    static bool Montre(const platform::NodePtr& n) { return n && n->inScene(); }

    std::unique_ptr<platform::View> view;
    std::shared_ptr<scene::GameScene> scene;
    std::deque<int> coupsCpu;
    std::vector<std::string> journal;
};

}  // namespace flowtest
