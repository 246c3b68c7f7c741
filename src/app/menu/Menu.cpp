/*
 * Builds and runs the main menu scene. create constructs the menu and then calls build, which
 * registers observers and then in order reads the layout, the settings, the texts and the starting
 * side. Only after that does it draw the title outline, the buttons and the main screen. Every
 * position goes through layout_, so the layout has to be read first. Each button is a sprite
 * redrawn from an int state word (0 means released, anything else pressed) by removing the old
 * node and adding a new one. Settings are held in member ints and copied to and from a Store
 * opened on the data folder for each access.
 */
#include "app/menu/Menu.h"

#include <cmath>
#include <numbers>

#include "app/DataFiles.h"
#include "app/Requests.h"
#include "platform/core/SceneRegistry.h"
#include "platform/system/DataFolder.h"
#include "store/Store.h"

namespace app {

using platform::Color;
using platform::LabelNode;
using platform::Point;
using platform::SpriteNode;

namespace {
constexpr const char* kFontTitre = "AvenirNextCondensed-HeavyItalic";
constexpr const char* kFontBouton = "AvenirNextCondensed-BoldItalic";
}  // namespace

std::shared_ptr<Menu> Menu::create(platform::Size size) {
    // build runs only once construction is done, since the observers and child nodes it creates
    // refer to this object.
    auto menu = std::make_shared<Menu>(size);
    menu->build();
    return menu;
}

Menu::Menu(platform::Size size) : platform::Scene(size) {}

void Menu::build() {
    observeRequests();
    setBackgroundColor(Color::black());
    // Every state word starts at 0 (member initialisers); then the click sound.
    MusiqueBouton.prepare("Bouton");
    MusiqueBouton.setVolume(0.75);
    // Dimension has to run before any node is placed, because layout_ keeps its default values
    // until then.
    Dimension();
    Parametre();
    // ChargeTexte reads Langage, so it must follow Parametre. ShapeXalvor depends on Langage too.
    ChargeTexte();
    Multijoueur();
    ShapeXalvor();
    PositionnementMenu();
    MenuPrincipal();
}

void Menu::observeRequests() {
    observe(request::DebutMulti, [this] { DebutMultiplayer(); });
    observe(request::DebutMulti2, [this] { DebutMultiplayer2(); });
    observe(request::DebutMulti3, [this] { DebutMultiplayer3(); });
    observe(request::AlerteGameCenter, [this] { AlerteGameCenter(); });
    observe(request::AchievementCenter, [this] { AchievementCenter(); });
    observe(request::LeaderboardCenter, [this] { LeaderboardCenter(); });
    observe(request::OnlineCenter, [this] { OnlineCenter(); });
    observe(request::Online, [this] { Online(); });
}

std::string Menu::Texte(int n) const { return textes_(n); }

void Menu::SonBouton() {
    // Only a value of exactly 1 plays the click; any other value stays silent.
    if (Son == 1) MusiqueBouton.play();
}

std::shared_ptr<SpriteNode> Menu::sprite(const std::string& image, Point at, double scaleK,
                                         double z, const std::string& name) {
    auto s = SpriteNode::create(image);
    s->setName(name);
    s->setPosition(at);
    // The factor is scaled by EchelleMenu: 0.25 with EchelleMenu 1.5 gives 0.375.
    s->setScale(layout_.scale(scaleK));
    s->setZPosition(z);
    s->setZRotation(0);
    addChild(s);
    return s;
}

std::shared_ptr<LabelNode> Menu::label(const std::string& font, Point at, double fontSize, double z,
                                       const std::string& text, const std::string& name) {
    auto l = LabelNode::create(font);
    l->setName(name);
    l->setPosition(at);
    l->setFontSize(fontSize);
    l->setZPosition(z);
    l->setFontColor(Color::white());
    l->setText(text);
    addChild(l);
    return l;
}

void Menu::ShapeXalvor() {
    // The old outline is removed so that redrawing for a new language replaces it instead of
    // adding a second one.
    if (ShapeXalvor4) ShapeXalvor4->removeFromParent();
    const MenuLayout& m = layout_;
    platform::Path path;
    double h = 6, g = 16;
    // h and g are the columns of the two arc centres. Languages 3, 5, 8 and 9 use a narrower
    // capsule (7..15), language 10 a wider one (5..17), and all others use 6..16.
    if (Langage == 3 || Langage == 5 || Langage == 8 || Langage == 9) {
        h = 7, g = 15;
    } else if (Langage == 10) {
        h = 5, g = 17;
    }
    // For a Langage outside 0..10 the path stays empty, and the node is still added but draws no
    // outline.
    if (Langage >= 0 && Langage <= 10) {
        const double radius = 2.0 * m.UniteRangeeMenu;
        const double pi = std::numbers::pi;
        path.moveTo(m.x(h), m.y(30));
        // Two half circles with a radius of two rows, centred on row 32, are joined into a capsule
        // from row 30 to row 34 and closed back at the start point.
        path.addArc(m.x(h), m.y(32), radius, -pi / 2, pi / 2, true);
        path.addArc(m.x(g), m.y(32), radius, pi / 2, -pi / 2, true);
        path.lineTo(m.x(h), m.y(30));
    }
    ShapeXalvor4 = platform::ShapeNode::create(path);
    ShapeXalvor4->setName("ShapeXalvor4");
    ShapeXalvor4->setLineWidth(2 + 0.1 * (m.W(1) + m.W(2) + m.W(3) + m.W(4) + m.W(5)));
    ShapeXalvor4->setStrokeColor(Color::white());
    ShapeXalvor4->setFillColor(Color::clear());
    ShapeXalvor4->setZPosition(15);
    addChild(ShapeXalvor4);
}

void Menu::PositionnementMenu() {
    const MenuLayout& m = layout_;
    LabelTitre1 = label(kFontTitre, m.grid(11, 31), m.font(2.25) + 0.5 * m.W(5), 10, Texte(1),
                        "LabelTitre1");
    LabelTitre1->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Center);
    // The background is centred on the screen at z 0, so every other node draws above it.
    ArrierePlan = sprite("Menu2.jpg", {m.Largeur / 2.0, m.Longueur / 2.0}, 1.2, 0,
                         "ArrierePlan");
    DisplayJoueur1();
    DisplayJoueur2();
    DisplayOnline();
    DisplayReglages();
    DisplayAchievement();
    DisplayClassement();
    DisplayGameCenter();
}

void Menu::drawButton(std::shared_ptr<SpriteNode>& node, int state, const char* released,
                      const char* pressed, Point at, double scaleK, const char* name) {
    // Removing the old node first keeps one node per button. A non-zero state selects the pressed
    // image.
    if (node) node->removeFromParent();
    node = sprite(state != 0 ? pressed : released, at, scaleK, 1, name);
}

void Menu::DisplayJoueur1() {
    drawButton(BoutonJoueur1, Joueur1Lance, "Bouton1.png", "Bouton1R.png", layout_.grid(11, 26),
               0.25, "BoutonJoueur1");
}
void Menu::DisplayJoueur2() {
    drawButton(BoutonJoueur2, Joueur2Lance, "Bouton1.png", "Bouton1R.png", layout_.grid(11, 19),
               0.25, "BoutonJoueur2");
}
void Menu::DisplayOnline() {
    drawButton(BoutonJoueurOnLine, EtatOnline, "Bouton1.png", "Bouton1R.png",
               layout_.grid(11, 12), 0.25, "BoutonJoueurOnLine");
}
void Menu::DisplayReglages() {
    drawButton(BoutonParametre, ReglagesOuverts, "Bouton4.png", "Bouton4R.png",
               layout_.grid(2.75, 4.5), 0.3, "BoutonParametre");
}
void Menu::DisplayAchievement() {
    drawButton(BoutonCouronne, EtatAchievement, "Bouton4.png", "Bouton4R.png",
               layout_.grid(8.25, 4.5), 0.3, "BoutonCouronne");
}
void Menu::DisplayClassement() {
    drawButton(BoutonClassement, EtatClassement, "Bouton4.png", "Bouton4R.png",
               layout_.grid(13.75, 4.5), 0.3, "BoutonClassement");
}
void Menu::DisplayGameCenter() {
    // State 0 is passed every time, so this button is always drawn released.
    drawButton(BoutonJeux, 0, "Bouton4.png", "Bouton4R.png", layout_.grid(19.25, 4.5), 0.3,
               "BoutonJeux");
}

void Menu::MenuPrincipal() {
    // The photo is removed before the online button is drawn again.
    InitialisationAdversaire();
    MAJOnline();
    AfficheMenu();
    const MenuLayout& m = layout_;
    Parametrage = sprite("Parametre.png", m.grid(2.75, 4.5), 0.07, 2, "Parametrage");
    Couronne = sprite("Couronne.png", m.grid(8.25, 4.5), 0.3, 2, "Couronne");
    Classement = sprite("Classement.png", m.grid(13.75, 4.5), 0.07, 2, "Classement");
    JeuxPlus = sprite("Jeux.png", m.grid(19.25, 4.5), 0.2, 2, "JeuxPlus");
}

void Menu::InitialisationAdversaire() {
    // The opponent of an earlier online game must not show up in the next one.
    platform::removeFile(platform::dataFile(kPhotoAdversaireFile));
}

void Menu::AfficheMenu() {
    const MenuLayout& m = layout_;
    const double xPhoto = m.x(9) - 0.5 * m.W123();
    auto caption = [&](double row, int text, const char* name) {
        // Captions are left aligned at column 11.5, each 0.35 row below its button's row (for
        // example 25.65 against 26).
        auto l = label(kFontBouton, m.grid(11.5, row), m.font(0.8), 10, Texte(text), name);
        l->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
        return l;
    };
    LabelJoueur1 = caption(25.65, 2, "LabelJoueur1");
    Joueur1 = sprite("Joueur1R.png", {xPhoto, m.y(26)}, 0.225, 2, "Joueur1");
    LabelJoueur2 = caption(18.65, 3, "LabelJoueur2");
    Joueur2 = sprite("Joueur2.png", {xPhoto, m.y(19)}, 0.225, 2, "Joueur2");
    LabelJoueurOnLine = caption(11.65, 4, "LabelJoueurOnLine");
    JoueurOnLine = sprite("Joueur1J.png", {xPhoto, m.y(12)}, 0.225, 3, "JoueurOnLine");
    ImageOnLine = sprite("Planete.png",
                         {m.x(7.5) - 0.5 * m.W123() + 0.25 * (m.W(4) + m.W(5)), m.y(12)}, 0.2, 2,
                         "ImageOnLine");
}

void Menu::EffaceMenu() {
    // Null nodes are skipped, so this also works before AfficheMenu has created them.
    for (auto* node : std::initializer_list<platform::Node*>{
             BoutonJoueur1.get(), BoutonJoueur2.get(), BoutonJoueurOnLine.get(),
             LabelJoueur1.get(), LabelJoueur2.get(), LabelJoueurOnLine.get(), Joueur1.get(),
             Joueur2.get(), JoueurOnLine.get(), ImageOnLine.get()}) {
        if (node) node->removeFromParent();
    }
}

namespace {
// Each call opens a new Store on the data folder; the menu keeps no store of its own.
store::Store base() { return store::Store(platform::dataFolder()); }
}  // namespace

void Menu::Dimension() {
    const platform::Size s = size();
    // The view's size, converted by fromView, is passed to the store's Dimension, and layout_ is
    // built from the dimensions it returns.
    const store::Dimensions d = base().Dimension(store::Dimensions::fromView(s.width, s.height));
    layout_ = MenuLayout::CalculRelatif(d.Longueur, d.Largeur);
}

void Menu::Parametre() {
    const store::Parametres p = base().Parametre();
    Son = p.Son, Jeton = p.Jeton, Langage = p.Langage, Pays = p.Pays, Pion = p.Pion;
    Difficulte = p.Difficulte, Timer = p.Timer, Round = p.Round;
}

void Menu::MAJParametre() {
    store::Parametres p{Son, Jeton, Langage, Pays, Pion, Difficulte, Timer, Round};
    base().MAJParametre(p);
    // p now holds what is stored, whether the write succeeded or not.
    Son = p.Son, Jeton = p.Jeton, Langage = p.Langage, Pays = p.Pays, Pion = p.Pion;
    Difficulte = p.Difficulte, Timer = p.Timer, Round = p.Round;
}

void Menu::ChargeTexte() { textes_ = base().Texte(Langage); }

// Only Debut is taken from the multiplayer record.
void Menu::Multijoueur() { Debut = base().Multijoueur().Debut; }

void Menu::MAJMultijoueur() { base().MAJMultijoueurDebut(Debut); }

void Menu::MAJOnline() { base().MAJOnline(); }

void Menu::MAJTexte() {
    // Only the title is updated here; other labels keep their old text until they are created
    // again.
    if (LabelTitre1) LabelTitre1->setText(Texte(1));
}

void Menu::dumpFields(platform::FieldWriter& w) const {
    // These names and this order are what the scene's field dump shows.
    w.field("EcranMenu", EcranMenu);
    w.field("ReglagesOuverts", ReglagesOuverts);
    w.field("Joueur1Lance", Joueur1Lance);
    w.field("Joueur2Lance", Joueur2Lance);
    w.field("EtatOnline", EtatOnline);
    w.field("EtatAchievement", EtatAchievement);
    w.field("EtatClassement", EtatClassement);
    w.field("TirageDebut", TirageDebut);
    w.field("JoueursCharges", JoueursCharges);
    w.field("Son", Son);
    w.field("Jeton", Jeton);
    w.field("Langage", Langage);
    w.field("Pays", Pays);
    w.field("Pion", Pion);
    w.field("Difficulte", Difficulte);
    w.field("Timer", Timer);
    w.field("Round", Round);
    w.field("Debut", Debut);
    w.field("Longueur", layout_.Longueur);
    w.field("Largeur", layout_.Largeur);
    w.field("MargeHautMenu", layout_.MargeHautMenu);
    w.field("UniteRangeeMenu", layout_.UniteRangeeMenu);
    w.field("UniteColonneMenu", layout_.UniteColonneMenu);
    w.field("TaillePoliceMenu", layout_.TaillePoliceMenu);
    w.field("EchelleMenu", layout_.EchelleMenu);
}

void registerMenuScene() {
    // Each lookup of "Menu" builds a new, fully built menu at the requested size.
    platform::SceneRegistry::add("Menu", [](platform::Size size) -> std::shared_ptr<platform::Scene> {
        return Menu::create(size);
    });
}

}  // namespace app
