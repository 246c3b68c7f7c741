#pragma once
// A game scene presented in a view and played frame by frame (see Pilote.h), in a fresh data
// folder, with each step that waits checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/SceneFixture.h"
#include "platform/core/NameRun.h"
#include "Pilote.h"

namespace flowtest {

using scenetest::fs::path;

class Partie : public scenetest::DataFolderTest, protected flowplay::Pilote {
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
        Presente<T>(longueur, largeur);
    }

    /// Waits for the local side's running clock, then taps column n.
    void Joue(int n) { ASSERT_TRUE(Pilote::Joue(n)) << "no turn for column " << n; }
    /// Plays the local side's columns in turn; returns once the last move has been judged.
    void Manche(const std::vector<int>& colonnes) { ASSERT_TRUE(Pilote::Manche(colonnes)); }
    /// Plays a round that `gagnant` (1 or 2) wins with four in column 1.
    void GagneManche(int gagnant) { ASSERT_TRUE(Pilote::GagneManche(gagnant)); }
    /// A game of two rounds won by `gagnant`, up to its ending 2 s later.
    void GagnePartie(int gagnant) {
        GagneManche(gagnant);
        EXPECT_EQ(TexteDe(scene->LabelDepart), "");  // a round won shows no text
        EXPECT_EQ(TexteDe(scene->LabelScore), gagnant == 1 ? "1 : 0" : "0 : 1");
        GagneManche(gagnant);
        ASSERT_TRUE(FinPartie());
    }

    std::string Texte(int n) const { return scene->TexteColonne(n); }
    // As a reader reads it: a name's isolate marks left out.
    static std::string TexteDe(const scene::LabelPtr& l) { return l ? platform::withoutIsolates(l->text()) : "<none>"; }
    static bool Montre(const platform::NodePtr& n) { return n && n->inScene(); }
};

}  // namespace flowtest
