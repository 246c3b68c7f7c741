// Round-end buttons, the quit confirmation's answers, the click and the effect sounds.

#include <gtest/gtest.h>

#include <algorithm>

#include "SceneFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"

namespace {

using namespace scenetest;
using scene::GameScene;
using scene::Mode;

// Controls builds scenes by mode at 480 x 320 and reads the platform event log, which records
// sounds, posts and timers as strings.
class Controls : public DataFolderTest {
protected:
    // Build returns nullptr only for a mode outside the three handled cases.
    std::shared_ptr<GameScene> Build(Mode m) {
        switch (m) {
            case Mode::Jeu: return Scene<scene::Jeu>(480, 320);
            case Mode::JeuDouble: return Scene<scene::JeuDouble>(480, 320);
            case Mode::JeuOnline: return Scene<scene::JeuOnline>(480, 320);
        }
        return nullptr;
    }
    // takeAll hands back the log and empties it. Tests call Evenements with the result discarded
    // to start counting from an empty log.
    static std::vector<std::string> Evenements() {
        return platform::EventLog::instance().takeAll();
    }
    // Compte counts exact matches only, so "sound:Bouton" does not match any longer name.
    static long Compte(const std::vector<std::string>& ev, const std::string& e) {
        return std::count(ev.begin(), ev.end(), e);
    }
};

// Each case runs one button-showing member through a pointer and gives the expected picture,
// caption and font size. It also says whether the status labels are emptied (videStatut). Font
// size is 14 offline, and 11.2 or 9.8 online.
TEST_F(Controls, RoundEndButtonsShowTheirPictureAndText) {
    struct Case {
        Mode mode;
        void (GameScene::*operation)();
        const char* image;
        const char* texte;
        double taille;
        bool videStatut;
    } cases[] = {
        {Mode::Jeu, &GameScene::DisplayRejouer, "Bouton1R.png", "Restart", 14, true},
        {Mode::Jeu, &GameScene::DisplayContinuer, "Bouton1.png", "Next level", 14, true},
        {Mode::JeuDouble, &GameScene::DisplayContinuer, "Bouton1.png", "Continue", 14, true},
        {Mode::JeuOnline, &GameScene::DisplayRejouer, "Bouton1R.png", "Restart", 11.2, true},
        {Mode::JeuOnline, &GameScene::DisplayRejouer2, "Bouton1R.png", "Once again ?", 9.8, false},
        {Mode::JeuOnline, &GameScene::DisplayRejouer3, "Bouton1R.png", "Waiting", 11.2, false},
    };
    for (const auto& c : cases) {
        auto s = Build(c.mode);
        SCOPED_TRACE(std::string(s->className()) + " " + c.texte);
        // The status labels are given text first, so the check below can tell whether the
        // operation emptied them or left them alone.
        s->LabelJeu->setText("Round 1");
        // LabelJeu2 is only used when the scene has one; it is null otherwise.
        if (s->LabelJeu2) s->LabelJeu2->setText("Next round");
        (*s.*c.operation)();
        ASSERT_TRUE(s->BoutonRejouer && s->LabelRejouer);
        EXPECT_EQ(s->BoutonRejouer->imageName(), c.image);
        // 480 x 320: no class weight, so the formulas reduce to their unit terms
        EXPECT_NEAR(s->BoutonRejouer->position().x, 160, 1e-4);
        // Worked through: the button sits at 16 + 1.05 * 44.8 = 63.04 and its label at 16 + 1.1 *
        // 44.8 = 65.28, which is 2.24 higher.
        EXPECT_NEAR(s->BoutonRejouer->position().y, 16 + 1.05 * 44.8, 1e-4);
        EXPECT_NEAR(s->BoutonRejouer->xScale(), 0.2 * 0.93, 1e-6);
        EXPECT_EQ(s->BoutonRejouer->zPosition(), 10);
        EXPECT_NEAR(s->LabelRejouer->position().y, 16 + 1.1 * 44.8, 1e-4);
        EXPECT_NEAR(s->LabelRejouer->fontSize(), c.taille, 1e-4);
        EXPECT_EQ(s->LabelRejouer->zPosition(), 15);
        EXPECT_EQ(s->LabelRejouer->text(), c.texte);
        EXPECT_EQ(s->LabelRejouer->fontName(), "Copperplate-Bold");
        EXPECT_EQ(s->LabelJeu->text(), c.videStatut ? "" : "Round 1");
        if (s->LabelJeu2) {
            EXPECT_EQ(s->LabelJeu2->text(), c.videStatut ? "" : "Next round");
        }
    }
}

// The removals are called before any button is shown and again after both are gone. The test
// passes as long as none of these calls fails.
TEST_F(Controls, RemovingButtonsIsHarmlessAtAnyTime) {
    auto s = Build(Mode::JeuOnline);
    s->EnleveRejouer();  // nothing shown yet
    s->EnleveContinuer();
    s->DisplayRejouer2();
    const auto bouton = s->BoutonRejouer;
    s->EnleveContinuer();
    // EnleveContinuer also takes away the button and label shown by DisplayRejouer2, detaching
    // both from their parent.
    EXPECT_EQ(bouton->parent(), nullptr);
    EXPECT_EQ(s->LabelRejouer->parent(), nullptr);
    EXPECT_EQ(s->BoutonRejouer, bouton);  // the property keeps its node
    s->EnleveRejouer();
}

TEST_F(Controls, QuitAlertShowsTheQuitTextsAndClicks) {
    auto s = Build(Mode::Jeu);
    platform::View vue({320, 480});
    vue.presentScene(s);
    // The log is emptied here so the count below sees only the click from opening the alert.
    Evenements();
    s->OuvreAlerteQuitter();
    EXPECT_EQ(s->AlerteQuitter, 1);
    ASSERT_TRUE(vue.alert());
    EXPECT_EQ(vue.alert()->title, "Quit the game");
    EXPECT_EQ(vue.alert()->message, "Are you sure ?");
    EXPECT_EQ(vue.alert()->buttons, (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(Compte(Evenements(), "sound:Bouton"), 1);

    // "No": the game goes on where it was.
    s->EtapeJeu = 10;
    s->ScoreJoueur = 1;
    ASSERT_TRUE(vue.answerAlert(0));
    EXPECT_EQ(s->AlerteQuitter, 0);
    EXPECT_EQ(vue.scene(), s.get());
    EXPECT_EQ(s->EtapeJeu, 10);
    EXPECT_EQ(s->ScoreJoueur, 1);
    // Answering the alert plays its own click, separate from the one for opening it.
    EXPECT_EQ(Compte(Evenements(), "sound:Bouton"), 1);
}

// In the offline modes, "Yes" presents the Menu scene at the same size with a two-second
// closing-doors transition. It plays one click and posts nothing to the network.
TEST_F(Controls, AnsweringYesLeavesForTheMainMenu) {
    for (Mode m : {Mode::Jeu, Mode::JeuDouble}) {
        auto s = Build(m);
        platform::View vue({320, 480});
        vue.presentScene(s);
        Evenements();
        // The handler is called directly with index 1 ("Yes"), without opening the alert first.
        s->alertViewClickedButtonAtIndex(1);
        ASSERT_TRUE(vue.scene());
        EXPECT_EQ(vue.scene()->className(), "Menu");
        EXPECT_EQ(vue.scene()->size(), s->size());
        EXPECT_EQ(vue.transition().kind, platform::Transition::Kind::DoorsClose);
        EXPECT_DOUBLE_EQ(vue.transition().duration, 2.0);
        EXPECT_EQ(s->AlerteQuitter, 0);  // never opened here; "Yes" leaves it as it was
        const auto ev = Evenements();
        EXPECT_EQ(Compte(ev, "sound:Bouton"), 1);
        EXPECT_EQ(Compte(ev, "posted:SendNumberMulti"), 0);
        EXPECT_EQ(Compte(ev, "posted:abandonne"), 0);
    }
}

// A 0.75 s FinChute timer is pending when the player leaves, and then the test's last reference is
// dropped. The view then runs 240 frames of 1/60 s, which is 4 s. The flag must stay false and the
// weak pointer must expire, so nothing still holds the scene.
TEST_F(Controls, LeavingEndsTheScenesTimersAndObservers) {
    auto s = Build(Mode::JeuOnline);
    platform::View vue({320, 480});
    vue.presentScene(s);
    bool fini = false;
    s->Chute = s->schedule(0.75, "FinChute", [&] { fini = true; });
    s->alertViewClickedButtonAtIndex(1);
    std::weak_ptr<GameScene> faible = s;
    s.reset();
    for (int i = 0; i < 240; ++i) vue.frame(1.0 / 60);
    EXPECT_FALSE(fini);
    EXPECT_TRUE(faible.expired());
    auto& centre = platform::NotificationCenter::defaultCenter();
    EXPECT_EQ(centre.observerCount("ReceptionMAJAdversaire"), 0u);
}

TEST_F(Controls, TheRegisteredMainMenuIsTheOnePresented) {
    class MenuTest : public platform::Scene {
    public:
        using platform::Scene::Scene;
        std::string className() const override { return "MenuTest"; }
    };
    // The factory registered under "Menu" replaces the default menu, so "Yes" presents MenuTest.
    platform::SceneRegistry::add("Menu",
                                 [](platform::Size t) { return std::make_shared<MenuTest>(t); });
    auto s = Build(Mode::Jeu);
    platform::View vue({320, 480});
    vue.presentScene(s);
    s->alertViewClickedButtonAtIndex(1);
    // The registry is cleared right after the scene switch so later tests get the default Menu
    // again; the scene already presented stays in place.
    platform::SceneRegistry::clear();
    ASSERT_TRUE(vue.scene());
    EXPECT_EQ(vue.scene()->className(), "MenuTest");
}

TEST_F(Controls, OnlineYesSendsTheAbandonFirst) {
    auto s = Build(Mode::JeuOnline);
    platform::View vue({320, 480});
    vue.presentScene(s);
    // The -1 stays if the observer never runs. Seeing 14 shows the stored Colonne was written
    // before SendNumberMulti was posted.
    int32_t colonneAuPost = -1;
    auto jeton = platform::NotificationCenter::defaultCenter().addObserver(
        "SendNumberMulti", [&] { colonneAuPost = store::Store(dossier).Multijoueur().Colonne; });
    Evenements();
    s->alertViewClickedButtonAtIndex(1);
    EXPECT_EQ(colonneAuPost, 14);  // written before the request is posted
    EXPECT_EQ(s->AttenteAdversaire, 99);
    EXPECT_EQ(s->CodeEnvoi, 14);
    const auto ev = Evenements();
    const auto envoi = std::find(ev.begin(), ev.end(), "posted:SendNumberMulti");
    const auto abandon = std::find(ev.begin(), ev.end(), "posted:abandonne");
    ASSERT_NE(envoi, ev.end());
    ASSERT_NE(abandon, ev.end());
    // Comparing the two positions in the log shows the send request was posted before the abandon.
    EXPECT_LT(envoi, abandon);
    EXPECT_EQ(vue.scene()->className(), "Menu");
}

TEST_F(Controls, ClickObeysTheSoundSettingEffectsDoNot) {
    Base(480, 320);
    // With Son at 0, the alert click stays silent, but JoueSon still plays the win effect (logged
    // as Gagne2).
    Reglages([](store::Parametres& p) { p.Son = 0; });
    auto s = Build(Mode::JeuOnline);
    platform::View vue({320, 480});
    vue.presentScene(s);
    Evenements();
    s->OuvreAlerteQuitter();
    s->alertViewClickedButtonAtIndex(0);
    s->JoueSon(s->SonGagne);
    // One frame runs before the log is read.
    vue.frame(1.0 / 60);
    const auto ev = Evenements();
    EXPECT_EQ(Compte(ev, "sound:Bouton"), 0);
    EXPECT_EQ(Compte(ev, "sound:Gagne2"), 1);
}

// All three kinds share the seven base sounds. Gagne2 and Perdu exist in Jeu and JeuOnline;
// Perdu1, Encore and Zoom exist only online; JeuDouble has none of the optional ones.
TEST_F(Controls, EachSceneHasItsOwnEffects) {
    struct Case {
        Mode mode;
        bool gagne2, perdu, perdu1, encore;
    } cases[] = {{Mode::Jeu, true, true, false, false},
                 {Mode::JeuDouble, false, false, false, false},
                 {Mode::JeuOnline, true, true, true, true}};
    for (const auto& c : cases) {
        auto s = Build(c.mode);
        EXPECT_TRUE(s->SonChuteAction && s->SonBeep1 && s->SonBeep2 && s->SonTimer1 &&
                    s->SonTimer2 && s->SonGagne && s->SonInit);
        EXPECT_EQ(bool(s->SonGagne2), c.gagne2);
        EXPECT_EQ(bool(s->SonPerdu), c.perdu);
        EXPECT_EQ(bool(s->SonPerdu1), c.perdu1);
        EXPECT_EQ(bool(s->SonEncore), c.encore);
        EXPECT_EQ(bool(s->Zoom), c.mode == Mode::JeuOnline);
        EXPECT_EQ(s->SonChuteAction->duration(), 0);  // the sequence ends as the sound starts
    }
}

TEST_F(Controls, SceneActionsTakeTheirDistancesFromTheLayout) {
    // The scene is laid out for 568 x 320 while the view is 320 x 568. The distances the actions
    // move come from the scene's layout.
    auto s = Scene<scene::JeuOnline>(568, 320);
    platform::View vue({320, 568});
    vue.presentScene(s);
    auto cible = platform::Node::create();
    s->addChild(cible);
    cible->runAction(s->MoveLongueur);
    vue.frame(1.0 / 60);
    // After one frame the node is already at 568 along x, the full Longueur.
    EXPECT_DOUBLE_EQ(cible->position().x, 568);
    EXPECT_DOUBLE_EQ(cible->position().y, 0);
    cible->runAction(s->Deplace);
    for (int i = 0; i < 120; ++i) vue.frame(1.0 / 60);
    // After 120 more frames (2 s), Deplace has moved the node back 28 along x and down 5.36 along
    // y.
    EXPECT_NEAR(cible->position().x, 568 - 28, 1e-3);
    EXPECT_NEAR(cible->position().y, -5.36, 1e-3);
    EXPECT_DOUBLE_EQ(s->Rotate->duration(), 1.5);
    EXPECT_DOUBLE_EQ(s->Wait->duration(), 2.0);
}

}  // namespace
