// Whole games against the CPU (its columns given): a level won with its banner, texts, cup
// and reports, the clearing between rounds, a lost game and its Replay.

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FluxFixture.h"
#include "board/BoardText.h"
#include "platform/headless/Headless.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/Scenes.h"

namespace {

using namespace flowtest;

class Niveaux : public Partie {};

TEST_F(Niveaux, FirstLevelWonThenTheNextLevelStarts) {
    Ouvre<scene::Jeu>(667, 375, 3);
    // Round 1, the player opens: a row of four on the bottom row.
    CpuJoue({7, 7, 7});
    Manche({1, 2, 3, 4});
    EXPECT_EQ(TexteDe(scene->LabelDepart), "You won this round !!");
    EXPECT_EQ(TexteDe(scene->LabelScore), "1 : 0");
    EXPECT_EQ(scene->NumeroManche, 2);
    EXPECT_EQ(scene->JoueurActif, 0);
    EXPECT_EQ(Compte("posted:reportDifficile2"), 0);

    // The clearing: 1 s later "Next round", the floors go and the tokens fall away.
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 3; }, 1.1));
    EXPECT_EQ(TexteDe(scene->LabelJeu), "Next round");
    EXPECT_FALSE(Montre(scene->Ground(1)));
    EXPECT_EQ(xalvor::FormatBoardText(scene->grille), "1/1/1/1///222");  // kept until the reset
    Pendant(1.5);
    for (int c : {1, 4, 7}) EXPECT_LT(scene->Jeton(c, 1)->position().y, 0) << c;
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 0; }, 0.6));
    EXPECT_EQ(xalvor::FormatBoardText(scene->grille), "//////");
    EXPECT_FALSE(Montre(scene->Jeton(1, 1)));
    EXPECT_TRUE(Montre(scene->Ground(1)));
    EXPECT_NEAR(scene->physicsWorld()->gravity().y, scene->unites.Gravite, 1e-9);
    EXPECT_EQ(scene->EtapeJeu, 2);  // the second round's banner at once
    EXPECT_EQ(TexteDe(scene->LabelBut), "2nd Round");

    // Round 2, the CPU opens; the player wins it and the game.
    CpuJoue({7, 7, 6, 6});
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 13; }));
    EXPECT_EQ(TexteDe(scene->LabelJeu), "CPU is playing ...");
    EXPECT_EQ(scene->grille.CouleurJeu, 2);
    EXPECT_EQ(scene->LabelTimer2->text(), "-");
    Manche({1, 2, 3, 4});
    EXPECT_EQ(TexteDe(scene->LabelScore), "2 : 0");
    EXPECT_EQ(TexteDe(scene->LabelJeu), "");
    EXPECT_EQ(scene->ScoreJoueur + scene->ScoreAdversaire, 0);
    EXPECT_EQ(scene->NumeroManche, 2);
    journal.clear();
    Pendant(1.95);
    EXPECT_EQ(scene->EtatManche, 0);
    ASSERT_TRUE(JusquA([&] { return scene->EtatManche == 1; }, 0.2));
    Frame();  // the sound runs in the next action pass
    EXPECT_EQ(Compte("sound:Gagne"), 1);
    EXPECT_EQ(TexteDe(scene->LabelDepart), "You won the 1st game !!");
    EXPECT_EQ(Compte("posted:reportDifficile1"), 1);
    EXPECT_EQ(Compte("posted:reportDifficile2"), 0);
    EXPECT_EQ(scene->Niveau, 2);
    EXPECT_EQ(scene->MancheGagnante, 3);
    EXPECT_EQ(scene->DureeTimer, 10);
    EXPECT_EQ(scene->NumeroManche, 1);
    EXPECT_EQ(scene->FinJeu, 0);
    ASSERT_TRUE(Montre(scene->ImageCoupe(1)));
    EXPECT_EQ(scene->ImageCoupe(1)->imageName(), "Manche.png");
    EXPECT_NEAR(scene->ImageCoupe(1)->position().x, 32.8125, 1e-3);
    EXPECT_NEAR(scene->ImageCoupe(1)->position().y, 552.34375, 1e-3);
    EXPECT_NEAR(scene->ImageCoupe(1)->xScale(), 0.025 * 1.2923125, 1e-6);
    EXPECT_EQ(TexteDe(scene->LabelRejouer), "Next level");

    // Continue: level 2 opens after the 2 s wait, the cup stays.
    ToucheBouton();
    Frame();
    EXPECT_EQ(scene->EtatManche, 3);
    EXPECT_EQ(TexteDe(scene->LabelCoupeRound), ": 3");
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 1; }, 2.2));
    Pendant(1.9);
    EXPECT_EQ(scene->EtapeJeu, 1);
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }, 0.2));
    EXPECT_EQ(TexteDe(scene->LabelNiveau), "Level 2 - Hard");
    EXPECT_EQ(TexteDe(scene->LabelBut), "1st Round");
    EXPECT_TRUE(Montre(scene->ImageCoupe(1)));
    // Round 1 of the new game: the player opens (the first mover alternates across games).
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
    EXPECT_EQ(scene->TourAdversaire, 0);
}

// The ending of a won game at each level: its text, the next level's wins needed and move
// time, its cup, its button and the reports of the strength.
TEST_F(Niveaux, WonGameAtEachLevel) {
    const struct {
        int niveau, difficulte, total;
        const char* texte;
        int w, duree;  // after the ending
        std::vector<std::string> rapports;
        const char* bouton;
    } cas[] = {
        {1, 1, 4, "You won the 1st game !!", 3, 10, {"posted:reportFacile1"}, "Next level"},
        {1, 4, 8, "You won the 1st game !!", 3, 10,
         {"posted:reportExtreme1", "posted:reportExtreme2"}, "Next level"},
        {2, 2, 4, "You won the 2nd game !!", 4, 5, {}, "Next level"},
        {3, 3, 9, "You won the 3rd game !!", 5, 2, {"posted:reportDifficile2"}, "Next level"},
        {4, 4, 4, "Bravo ! Expert mode completed !", 5, 2, {"posted:reportExtreme3"}, "Restart"},
        {4, 2, 4, "Bravo ! Normal mode completed !", 5, 2, {"posted:reportNormal3"}, "Restart"},
    };
    static constexpr int kDurees[4] = {20, 10, 5, 2};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.niveau) + "/" + std::to_string(c.difficulte));
        Ouvre<scene::Jeu>(667, 375, c.difficulte);
        ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 10; }));
        scene->Niveau = c.niveau;
        scene->MancheGagnante = c.niveau + 1;
        scene->DureeTimer = kDurees[c.niveau - 1];
        scene->TotalCombinaisons = c.total;
        journal.clear();
        scene->FinPartieGagne();
        Frame();
        EXPECT_EQ(TexteDe(scene->LabelDepart), c.texte);
        EXPECT_EQ(scene->Niveau, c.niveau < 4 ? c.niveau + 1 : 4);
        EXPECT_EQ(scene->MancheGagnante, c.w);
        EXPECT_EQ(scene->DureeTimer, c.duree);
        EXPECT_EQ(scene->EtatManche, 1);
        EXPECT_EQ(scene->FinJeu, c.niveau == 4 ? 1 : 0);
        ASSERT_TRUE(Montre(scene->ImageCoupe(c.niveau)));
        EXPECT_NEAR(scene->ImageCoupe(c.niveau)->position().x,
                    (0.75 + 0.5 * c.niveau) * 46.875 - (0.7 - 0.15 * c.niveau) * 46.875, 1e-3);
        std::vector<std::string> rapports;
        for (const auto& e : journal)
            if (e.rfind("posted:", 0) == 0) rapports.push_back(e);
        EXPECT_EQ(rapports, c.rapports);
        EXPECT_EQ(TexteDe(scene->LabelRejouer), c.bouton);
        EXPECT_EQ(Compte("sound:Gagne"), 1);
    }
}

TEST_F(Niveaux, LostGameAtLevelThreeStartsAgainAtLevelOne) {
    Ouvre<scene::Jeu>(480, 320, 1);
    scene->Niveau = 3;
    scene->MancheGagnante = 4;
    scene->DureeTimer = 5;
    scene->ScoreAdversaire = 3;
    flow::AfficheCoupe(*scene, 1);
    flow::AfficheCoupe(*scene, 2);
    CpuJoue({7, 7, 7, 7});
    Manche({1, 1, 2});
    Joue(2);
    ASSERT_TRUE(AttendFinChute());  // the player's move
    ASSERT_TRUE(AttendFinChute());  // the CPU's fourth in column 7
    EXPECT_EQ(TexteDe(scene->LabelDepart), "You lose");
    EXPECT_EQ(TexteDe(scene->LabelScore), "0 : 4");
    Pendant(2.05);
    EXPECT_EQ(Compte("sound:Perdu"), 1);
    EXPECT_EQ(scene->FinJeu, 1);
    EXPECT_EQ(TexteDe(scene->LabelRejouer), "Restart");
    EXPECT_EQ(scene->BoutonRejouer->imageName(), "Bouton1R.png");

    ToucheBouton();
    Frame();
    EXPECT_FALSE(Montre(scene->BoutonRejouer));
    EXPECT_EQ(scene->Niveau, 1);
    EXPECT_EQ(scene->MancheGagnante, 2);
    EXPECT_EQ(scene->DureeTimer, 20);
    EXPECT_EQ(scene->NumeroManche, 1);
    EXPECT_EQ(scene->FinJeu, 0);
    EXPECT_FALSE(Montre(scene->ImageCoupe(1)));
    EXPECT_FALSE(Montre(scene->ImageCoupe(2)));
    EXPECT_EQ(TexteDe(scene->LabelJeu), "New game");
    EXPECT_EQ(TexteDe(scene->LabelCoupeRound), ": 2");
    ASSERT_TRUE(JusquA([&] { return scene->EtapeJeu == 2; }, 4.2));
    EXPECT_EQ(TexteDe(scene->LabelNiveau), "Level 1 - Easy");
}

}  // namespace

namespace {

using namespace flowtest;

// The real CPU with a seeded random source, through the headless driver's script: the player
// taps a column every 3 s until the game has ended, then Replay.
class Script : public Partie {};

TEST_F(Script, SeededGameAgainstTheCpuEndsAndReplays) {
    Base(480, 320);
    scene::registerGameScenes();
    const scene::Unites u = scene::Unites::Calcul(480, 320);
    const double y = (u(scene::kBasPlateau) + u(scene::kHautPlateau)) / 2;
    std::ostringstream script;
    script << "wait 6.2\n";
    for (int i = 0; i < 40; ++i) {
        const int c = 1 + (i * 3) % 7;
        script << "tap " << (scene::kBandes[c - 1] + scene::kBandes[c]) / 2 * u.UniteColonne << " "
               << y << "\nwait 3\n";
    }
    script << "dump\n";
    const double yBouton = (u({.mh = 0.5, .ur = 0.75}) + u(scene::kBasPlateau)) / 2;
    script << "tap 160 " << yBouton << "\nframes 1\ndump\n";
    platform::AppOptions options;
    options.headless = true;
    options.dataDir = dossier.string();
    options.size = {320, 480};
    options.scene = "Jeu";
    options.seed = 11;
    std::istringstream entree(script.str());
    std::ostringstream sortie, erreurs;
    ASSERT_EQ(platform::runHeadlessScript(options, entree, sortie, erreurs), 0) << erreurs.str();
    std::istringstream lignes(sortie.str());
    std::string ligne;
    std::getline(lignes, ligne);
    const auto fin = nlohmann::json::parse(ligne);
    std::getline(lignes, ligne);
    const auto rejoue = nlohmann::json::parse(ligne);

    const auto& f = fin["fields"];
    EXPECT_EQ(f["EtatManche"], 1);
    EXPECT_EQ(f["FinJeu"], 1);  // lost: the CPU took two rounds
    EXPECT_EQ(f["ScoreJoueur"], 0);
    EXPECT_EQ(f["ScoreAdversaire"], 0);
    std::map<std::string, std::string> textes;
    for (const auto& n : fin["nodes"])
        if (n["kind"] == "label") textes[n["name"]] = n["text"];
    EXPECT_EQ(textes["LabelDepart"], "You lose");
    EXPECT_EQ(textes["LabelRejouer"], "Restart");
    EXPECT_EQ(textes["LabelScore"].back(), '2');  // the final score stays: "n : 2"

    const auto& g = rejoue["fields"];
    EXPECT_EQ(g["EtatManche"], 3);
    EXPECT_EQ(g["FinJeu"], 0);
    EXPECT_EQ(g["Niveau"], 1);
    bool nouvelle = false;
    for (const auto& n : rejoue["nodes"])
        if (n["name"] == "LabelJeu") nouvelle = n["text"] == "New game";
    EXPECT_TRUE(nouvelle);
}

}  // namespace
