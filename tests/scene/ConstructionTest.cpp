// Building a game scene: its start values, the board reset of each kind, online ranking
// and observers, and where the layout comes from.

#include <gtest/gtest.h>

#include <set>

#include "SceneFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace scenetest;
using scene::GameScene;

// Construction adds nothing to DataFolderTest; each test here builds its stored data with the
// fixture's Base and Reglages helpers before creating scenes through Scene.
class Construction : public DataFolderTest {};

// The stored Timer of 3 and Round of 5 are written on purpose, yet every scene starts at round 1
// with MancheGagnante 2. DureeTimer depends only on the scene kind: 20 for Jeu and JeuOnline, 30
// for JeuDouble. Timer and Difficulte are still copied through as 3.
TEST_F(Construction, StartValuesIgnoreTheStoredRoundAndTimer) {
    Base(667, 375);
    Reglages([](store::Parametres& p) {
        p.Timer = 3;  // would give 15 s
        p.Round = 5;
        p.Difficulte = 3;
    });
    // Each case pairs a built scene with the DureeTimer it must start with, so all three kinds
    // share the checks in one loop.
    struct Case {
        std::shared_ptr<GameScene> s;
        int32_t duree;
    } cases[] = {{Scene<scene::Jeu>(667, 375), 20},
                 {Scene<scene::JeuDouble>(667, 375), 30},
                 {Scene<scene::JeuOnline>(667, 375), 20}};
    for (const auto& c : cases) {
        // The class name is attached to every failure in the loop, so a broken expectation shows
        // which of the three scenes it came from.
        SCOPED_TRACE(c.s->className());
        EXPECT_EQ(c.s->MancheGagnante, 2);
        EXPECT_EQ(c.s->DureeTimer, c.duree);
        EXPECT_EQ(c.s->Timer, 3);
        EXPECT_EQ(c.s->Difficulte, 3);
        EXPECT_EQ(c.s->CompteurManche, 1);
        EXPECT_EQ(c.s->NumeroManche, 1);
        EXPECT_EQ(c.s->Niveau, 1);
        EXPECT_EQ(c.s->ScoreJoueur, 0);
        EXPECT_EQ(c.s->ScoreAdversaire, 0);
        EXPECT_EQ(c.s->EtapeJeu, 0);
        EXPECT_EQ(c.s->EtatManche, 0);
        EXPECT_EQ(c.s->JoueurActif, 0);
        EXPECT_EQ(c.s->backgroundColor(), platform::Color::black());
    }
    // The difficulty text and the quit texts are the same for every kind, so they are checked on
    // the Jeu scene only. In TexteQuitter, index 0 holds the alert title and index 3 holds the
    // "Yes" answer.
    EXPECT_EQ(cases[0].s->TexteDifficulte, "Hard");
    EXPECT_EQ(cases[0].s->LabelDifficulte->text(), "Hard");
    EXPECT_EQ(cases[0].s->TexteQuitter[0], "Quit the game");
    EXPECT_EQ(cases[0].s->TexteQuitter[3], "Yes");
}

// The {768, 1024} size passed to cree is not used for layout. Longueur, Largeur and the 40-point
// column unit all follow from the 480 x 320 size stored by Base.
TEST_F(Construction, LayoutComesFromTheStoredSizeNotTheView) {
    Base(480, 320);
    auto s = GameScene::cree<scene::Jeu>({768, 1024});
    EXPECT_EQ(s->unites.Longueur, 480);
    EXPECT_EQ(s->unites.Largeur, 320);
    EXPECT_FLOAT_EQ(s->unites.UniteColonne, 40);
    // This is an ASSERT so that a missing physics world stops the test before gravity() is called
    // through a null pointer.
    ASSERT_TRUE(s->physicsWorld());
    EXPECT_FLOAT_EQ(s->physicsWorld()->gravity().y, -15);
    EXPECT_EQ(s->physicsWorld()->gravity().x, 0);
}

// Every int32 field of the round state that a reset may touch, by name.
struct Champ {
    // The name is what failure messages print and what the expected-set lookups in the reset test
    // match against.
    const char* nom;
    // A pointer to a GameScene int32 member lets one loop write and read every listed field
    // through .* without naming each field.
    int32_t GameScene::*membre;
};
// The first thirteen entries are the fields a reset may clear. The rest must come out of the reset
// unchanged.
const Champ kChamps[] = {
    {"TotalCombinaisons", &GameScene::TotalCombinaisons},
    {"ColonnePleine", &GameScene::ColonnePleine},
    {"EtatChute", &GameScene::EtatChute},
    {"CodeContact", &GameScene::CodeContact},
    {"AlerteQuitter", &GameScene::AlerteQuitter},
    {"TourAdversaire", &GameScene::TourAdversaire},
    {"EtatManche", &GameScene::EtatManche},
    {"PartieGagnee", &GameScene::PartieGagnee},
    {"PartiePerdue", &GameScene::PartiePerdue},
    {"RejouerJoueur", &GameScene::RejouerJoueur},
    {"RejouerAdversaire", &GameScene::RejouerAdversaire},
    {"CompteurSonInit", &GameScene::CompteurSonInit},
    {"CompteurSonPerdu", &GameScene::CompteurSonPerdu},
    // never touched by the reset
    {"JoueurActif", &GameScene::JoueurActif},
    {"PremierJoueur", &GameScene::PremierJoueur},
    {"EtapeJeu", &GameScene::EtapeJeu},
    {"ScoreJoueur", &GameScene::ScoreJoueur},
    {"ScoreAdversaire", &GameScene::ScoreAdversaire},
    {"CompteurManche", &GameScene::CompteurManche},
    {"NumeroManche", &GameScene::NumeroManche},
    {"MancheGagnante", &GameScene::MancheGagnante},
    {"DureeTimer", &GameScene::DureeTimer},
    {"Niveau", &GameScene::Niveau},
    {"FinJeu", &GameScene::FinJeu},
    {"CoupesJoueur", &GameScene::CoupesJoueur},
    {"CoupesAdversaire", &GameScene::CoupesAdversaire},
    {"PointsJoueur", &GameScene::PointsJoueur},
    {"PointsAdversaire", &GameScene::PointsAdversaire},
    {"MeilleurJoueur", &GameScene::MeilleurJoueur},
    {"AttenteAdversaire", &GameScene::AttenteAdversaire},
    {"PartieTerminee", &GameScene::PartieTerminee},
    {"CodeEnvoi", &GameScene::CodeEnvoi},
    {"ColonneRetenue", &GameScene::ColonneRetenue},  // an early column outlives the reset
    {"EchoAttendu", &GameScene::EchoAttendu},
    {"CouleurJoueur", &GameScene::CouleurJoueur},
    {"Son", &GameScene::Son},
};

// Every listed field is set to 7 and the board, combination, CPU and timer state get nonzero
// marks. Then InitialisationVariable runs, and the test checks which values went back to zero for
// each scene kind.
TEST_F(Construction, ResetClearsExactlyTheRoundFieldsOfEachScene) {
    // These are the fields every scene kind clears.
    const std::set<std::string> tous = {"TotalCombinaisons", "ColonnePleine", "EtatChute",
                                        "CodeContact",       "AlerteQuitter", "TourAdversaire",
                                        "EtatManche"};
    // These are the fields only JeuOnline clears; on Jeu and JeuDouble they must keep their 7.
    const std::set<std::string> online = {"PartieGagnee",      "PartiePerdue",
                                          "RejouerJoueur",     "RejouerAdversaire",
                                          "CompteurSonInit",   "CompteurSonPerdu"};
    std::shared_ptr<GameScene> scenes[] = {Scene<scene::Jeu>(667, 375),
                                           Scene<scene::JeuDouble>(667, 375),
                                           Scene<scene::JeuOnline>(667, 375)};
    for (auto& s : scenes) {
        SCOPED_TRACE(s->className());
        // The value 7 is used because no field starts there, so a field the reset left untouched
        // can be told apart from one it cleared.
        for (const Champ& c : kChamps) (*s).*c.membre = 7;
        s->grille.CouleurJeu = 2;
        // HauteurColonne, Case and InterdictionColonne take columns 1 to 7, while the plain arrays
        // are indexed from 0, hence c - 1.
        for (int c = 1; c <= 7; ++c) {
            s->HauteurColonne(c) = 3;
            s->Case(c, 1) = 1;
            s->ColonneChoisie[static_cast<size_t>(c - 1)] = 1;
            s->cpu.InterdictionColonne(c) = 1;
            s->InterdictionAuto[static_cast<size_t>(c - 1)] = 1;
        }
        s->grille.NombreJetons = 21;
        s->combinaisons.CombinaisonHorizontale = 5;
        s->combinaisons.RangeeDiagonaleHaut = -2;
        s->cpu.CoupJoue = 1;
        s->BipTimer = {1, 1, 1};

        s->InitialisationVariable();

        for (const Champ& c : kChamps) {
            // For example, PartieGagnee is not in tous, so on Jeu it must stay 7, while on
            // JeuOnline it is in online and must read 0.
            const bool efface =
                tous.count(c.nom) || (s->mode() == scene::Mode::JeuOnline && online.count(c.nom));
            EXPECT_EQ((*s).*c.membre, efface ? 0 : 7) << c.nom;
        }
        // The colour to play keeps its 2 through the reset, while the token count, the
        // combinations and the beeps are all cleared.
        EXPECT_EQ(s->grille.CouleurJeu, 2);
        EXPECT_EQ(s->grille.NombreJetons, 0);
        EXPECT_EQ(s->combinaisons.Total(), 0);
        EXPECT_EQ(s->combinaisons.RangeeDiagonaleHaut, 0);
        EXPECT_EQ(s->BipTimer, (std::array<int32_t, 3>{}));
        // The CPU state (CoupJoue, InterdictionColonne) and InterdictionAuto are cleared only by
        // the Jeu scene. The other two kinds keep the 1 written above.
        const bool cpu = s->mode() == scene::Mode::Jeu;
        EXPECT_EQ(s->cpu.CoupJoue, cpu ? 0 : 1);
        for (int c = 1; c <= 7; ++c) {
            EXPECT_EQ(s->HauteurColonne(c), 0);
            EXPECT_EQ(s->Case(c, 1), 0);
            EXPECT_EQ(s->ColonneChoisie[static_cast<size_t>(c - 1)], 0);
            EXPECT_EQ(s->cpu.InterdictionColonne(c), cpu ? 0 : 1);
            EXPECT_EQ(s->InterdictionAuto[static_cast<size_t>(c - 1)], cpu ? 0 : 1);
        }
        EXPECT_TRUE(s->Plateau->parent());  // nodes untouched
    }
}

// The two online players' stored scores decide MeilleurJoueur. A tie gives 0 and Rank2 becomes the
// player's own rank of 5 instead of the stored 9. Otherwise the higher score is 1 or 2 and Rank2
// keeps 9.
TEST_F(Construction, OnlinePlayersAreRankedByTheirScores) {
    struct Case {
        int64_t score1, score2;
        int32_t meilleur, rank2;
    } cases[] = {{100, 100, 0, 5}, {100, 50, 1, 9}, {50, 100, 2, 9}, {0, 0, 0, 5}};
    for (const auto& c : cases) {
        // The fixture's teardown and setup are rerun between cases, so the scores written for one
        // case do not carry into the next.
        TearDown();
        SetUp();
        store::Store base = Base(667, 375);
        // Player one is always stored with rank 5 and player two with rank 9, so only the scores
        // change from case to case.
        base.MAJMultijoueurOnline1(1, 5, c.score1, "Moi");
        base.MAJMultijoueurOnline2(1, 9, c.score2, "Toi");
        auto s = Scene<scene::JeuOnline>(667, 375);
        EXPECT_EQ(s->MeilleurJoueur, c.meilleur) << c.score1 << " " << c.score2;
        EXPECT_EQ(s->Rank1, 5);
        EXPECT_EQ(s->Rank2, c.rank2);
        EXPECT_EQ(s->Nom1, "Moi");
        EXPECT_EQ(s->Nom2, "Toi");
    }
}

TEST_F(Construction, OnlyTheOnlineSceneObservesAndItsObserversDieWithIt) {
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The count for ReceptionColonne is measured first because the test only checks changes
    // against it. ReceptionMAJAdversaire is instead expected to have no observers at all.
    const auto avant = centre.observerCount("ReceptionColonne");
    {
        auto jeu = Scene<scene::Jeu>(667, 375);
        auto duo = Scene<scene::JeuDouble>(667, 375);
        EXPECT_EQ(centre.observerCount("ReceptionColonne"), avant);
        EXPECT_EQ(centre.observerCount("ReceptionMAJAdversaire"), 0u);
    }
    {
        auto online = Scene<scene::JeuOnline>(667, 375);
        // Building one JeuOnline adds exactly one observer to each of the two names.
        EXPECT_EQ(centre.observerCount("ReceptionColonne"), avant + 1);
        EXPECT_EQ(centre.observerCount("ReceptionMAJAdversaire"), 1u);
    }
    EXPECT_EQ(centre.observerCount("ReceptionColonne"), avant);
    EXPECT_EQ(centre.observerCount("ReceptionMAJAdversaire"), 0u);
    centre.post("ReceptionColonne");  // reaches nothing
    // Both names are posted after the online scene is gone. If its observers had stayed
    // registered, these posts would reach a destroyed scene.
    centre.post("ReceptionMAJAdversaire");
}

}  // namespace
