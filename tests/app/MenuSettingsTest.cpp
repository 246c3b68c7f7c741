// The settings panel and the language grid: what each tap shows and stores.
#include "AppFixture.h"

namespace apptest {
namespace {

constexpr double kSettings[] = {2.75, 4.5};

struct TapCase {
    const char* what;
    double c, r;
    store::Parametres stored;  // the whole row after the tap
};

TEST_F(AppTest, EachSettingsTapChangesTheSettingAndTheStoredRow) {
    start();
    tap(kSettings[0], kSettings[1]);
    ASSERT_EQ(menu().EcranMenu, 1);
    ASSERT_EQ(menu().ReglagesOuverts, 1);
    EXPECT_EQ(menu().BoutonParametre->imageName(), "Bouton4R.png");
    EXPECT_EQ(menu().BoutonJoueur1->parent(), nullptr);  // the large buttons are gone

    const TapCase taps[] = {
        {"sound off", 5.5, 26, {0, 1, 1, 0, 0, 1, 1, 1}},
        {"sound on", 5.5, 26, {1, 1, 1, 0, 0, 1, 1, 1}},
        {"red", 5.5, 21, {1, 2, 1, 0, 0, 1, 1, 1}},
        {"yellow", 5.5, 21, {1, 1, 1, 0, 0, 1, 1, 1}},
        {"level 2", 16.5, 21, {1, 1, 1, 0, 0, 2, 1, 1}},
        {"level 3", 16.5, 21, {1, 1, 1, 0, 0, 3, 1, 1}},
        {"level 4", 16.5, 21, {1, 1, 1, 0, 0, 4, 1, 1}},
        {"level 1", 16.5, 21, {1, 1, 1, 0, 0, 1, 1, 1}},
    };
    for (const TapCase& t : taps) {
        tap(t.c, t.r);
        EXPECT_EQ(base().Parametre(), t.stored) << t.what;
        EXPECT_EQ(menu().Son, t.stored.Son) << t.what;
        EXPECT_EQ(menu().Jeton, t.stored.Jeton) << t.what;
        EXPECT_EQ(menu().Difficulte, t.stored.Difficulte) << t.what;
    }
}

TEST_F(AppTest, PanelShowsEachSettingsPictureAndText) {
    start();
    tap(kSettings[0], kSettings[1]);
    const store::Textes en = base().Texte(1);
    EXPECT_EQ(menu().ImageSon->imageName(), "SonOK.png");
    EXPECT_EQ(menu().LabelSon->text(), en(5));
    EXPECT_EQ(menu().ImageJeton->imageName(), "JetonJaune.png");
    EXPECT_EQ(menu().LabelJeton->text(), en(7));
    EXPECT_EQ(menu().ImageAide->imageName(), "us.png");
    EXPECT_EQ(menu().LabelAide->text(), en(69));
    EXPECT_EQ(menu().ImageNiveau->imageName(), "Niveau1.png");
    EXPECT_EQ(menu().LabelNiveau->text(), en(9));

    tap(5.5, 26);
    tap(5.5, 21);
    tap(16.5, 21);
    tap(16.5, 21);
    EXPECT_EQ(menu().ImageSon->imageName(), "SonKO.png");
    EXPECT_EQ(menu().LabelSon->text(), en(6));
    EXPECT_EQ(menu().ImageJeton->imageName(), "JetonRouge.png");
    EXPECT_EQ(menu().LabelJeton->text(), en(8));
    EXPECT_EQ(menu().LabelNiveau->text(), en(11));
    // Level 3 sits half a row lower than the other levels.
    EXPECT_EQ(menu().ImageNiveau->position().y, menu().layout().y(20.5));

    // Closing brings the main screen back with its buttons released.
    tap(kSettings[0], kSettings[1]);
    EXPECT_EQ(menu().EcranMenu, 0);
    EXPECT_EQ(menu().BoutonSon->parent(), nullptr);
    EXPECT_NE(menu().BoutonJoueur1->parent(), nullptr);
    EXPECT_NE(menu().LabelJoueur1->parent(), nullptr);
    EXPECT_EQ(menu().BoutonParametre->imageName(), "Bouton4.png");
}

TEST_F(AppTest, ClickSoundsBeforeTurningOffAndAfterTurningOn) {
    start();
    tap(kSettings[0], kSettings[1]);
    events("");
    tap(5.5, 26);  // off: the click still sounds
    EXPECT_EQ(events("sound:"), std::vector<std::string>{"sound:Bouton"});
    tap(5.5, 21);  // silent now
    EXPECT_TRUE(events("sound:").empty());
    tap(5.5, 26);  // on: sounds again
    EXPECT_EQ(events("sound:"), std::vector<std::string>{"sound:Bouton"});
}

TEST_F(AppTest, LanguageChangesOnlyOnOk) {
    start();
    const double grid[] = {16.5, 26};
    tap(kSettings[0], kSettings[1]);
    tap(grid[0], grid[1]);
    ASSERT_EQ(menu().EcranMenu, 3);
    ASSERT_NE(menu().BoutonChoix, nullptr);
    EXPECT_EQ(menu().BoutonChoix->position(), menu().layout().grid(13, 17));  // us
    EXPECT_EQ(menu().BoutonSon->parent(), nullptr);  // panel gone

    tap(9, 25);   // de
    tap(13, 21);  // nl
    EXPECT_EQ(menu().Langage, 10);
    EXPECT_EQ(menu().BoutonChoix->position(), menu().layout().grid(13, 21));
    EXPECT_EQ(base().Parametre().Langage, 1);  // nothing stored yet
    EXPECT_EQ(menu().LabelTitre1->text(), base().Texte(1)(1));
    // Outside the flags, the panel's and the main screen's buttons do not answer on the grid.
    registerStandIns();
    tap(19.5, 26);  // the language button's zone
    tap(16.9, 28);  // the 1 Player zone
    EXPECT_EQ(menu().EcranMenu, 3);
    EXPECT_EQ(menu().Joueur1Lance, 0);
    EXPECT_EQ(menu().BoutonSon->parent(), nullptr);

    tap(11, 10);  // OK
    EXPECT_EQ(base().Parametre().Langage, 10);
    EXPECT_EQ(menu().EcranMenu, 1);
    EXPECT_EQ(menu().Flag[10]->parent(), nullptr);
    EXPECT_EQ(menu().BoutonChoix->parent(), nullptr);
    const store::Textes nl = base().Texte(10);
    EXPECT_EQ(menu().LabelTitre1->text(), nl(1));
    EXPECT_EQ(menu().LabelAide->text(), nl(69));
    EXPECT_EQ(menu().ImageAide->imageName(), "nl.png");
    // Dutch draws the widest title outline: columns 5 to 17.
    const auto bounds = menu().ShapeXalvor4->path().bounds();
    const auto& m = menu().layout();
    EXPECT_NEAR(bounds.origin.x, m.x(5) - 2 * m.UniteRangeeMenu, 0.5);
    EXPECT_NEAR(bounds.origin.x + bounds.size.width, m.x(17) + 2 * m.UniteRangeeMenu, 0.5);

    // Back to the main screen: its labels are Dutch now.
    tap(kSettings[0], kSettings[1]);
    EXPECT_EQ(menu().LabelJoueur1->text(), nl(2));
}

// The title outline spans columns h..g by language, always centred on column 11.
TEST_F(AppTest, TitleOutlineWidthFollowsTheLanguage) {
    start();
    struct Case {
        int langage;
        double h, g;
    };
    const Case cases[] = {{0, 6, 16}, {1, 6, 16}, {3, 7, 15}, {5, 7, 15}, {8, 7, 15},
                          {9, 7, 15}, {10, 5, 17}, {7, 6, 16}};
    app::Menu& m = menu();
    const auto& l = m.layout();
    const double r = 2 * l.UniteRangeeMenu;
    for (const Case& c : cases) {
        m.Langage = c.langage;
        m.ShapeXalvor();
        const auto b = m.ShapeXalvor4->path().bounds();
        EXPECT_NEAR(b.origin.x, l.x(c.h) - r, 0.5) << c.langage;
        EXPECT_NEAR(b.origin.x + b.size.width, l.x(c.g) + r, 0.5) << c.langage;
        EXPECT_NEAR(b.origin.y, l.y(30), 0.5) << c.langage;
        EXPECT_NEAR(b.origin.y + b.size.height, l.y(34), 0.5) << c.langage;
    }
    // Outside 0..10 the outline is empty, and only one outline is ever in the scene.
    m.Langage = 11;
    m.ShapeXalvor();
    EXPECT_TRUE(m.ShapeXalvor4->path().empty());
    int outlines = 0;
    for (const auto& child : m.children())
        if (child->name() == "ShapeXalvor4") ++outlines;
    EXPECT_EQ(outlines, 1);
}

// --lang once the database exists: the run speaks that language, saving the settings keeps
// the stored one, and a language the player picks on the grid is stored and replaces it.
TEST_F(AppTest, AnImposedLanguageLastsTheRunWithoutReplacingTheStoredOne) {
    start();  // the database, in English
    store::Store::imposeLangage(0);
    start();
    EXPECT_EQ(menu().Langage, 0);
    EXPECT_EQ(menu().LabelJoueur1->text(), base().Texte(0)(2));
    tap(kSettings[0], kSettings[1]);
    tap(5.5, 26);  // sound off: the settings row is saved
    EXPECT_EQ(menu().Langage, 0);
    store::Store::imposeLangage(std::nullopt);
    EXPECT_EQ(base().Parametre().Langage, 1);
    EXPECT_EQ(base().Parametre().Son, 0);

    store::Store::imposeLangage(0);
    tap(16.5, 26);  // the grid
    tap(9, 25);     // de
    tap(11, 10);    // OK
    EXPECT_EQ(menu().Langage, 4);
    EXPECT_EQ(base().Parametre().Langage, 4);  // stored, and no longer overridden
}

TEST_F(AppTest, LeavingTheGridWithoutOkStoresNothing) {
    start();
    tap(kSettings[0], kSettings[1]);
    tap(16.5, 26);
    tap(17, 25);  // fr
    tap(17, 25);  // the current flag again: no click, nothing
    tap(kSettings[0], kSettings[1]);
    EXPECT_EQ(menu().EcranMenu, 0);
    EXPECT_EQ(menu().Flag[0]->parent(), nullptr);
    EXPECT_EQ(base().Parametre().Langage, 1);
    EXPECT_EQ(menu().LabelJoueur1->text(), base().Texte(1)(2));
    // Reopened, the panel is drawn with the flag last touched, then the stored one is reloaded.
    tap(kSettings[0], kSettings[1]);
    EXPECT_EQ(menu().ImageAide->imageName(), "fr.png");
    EXPECT_EQ(menu().Langage, 1);
}

}  // namespace
}  // namespace apptest
