// The menu's settings panel (sound, colour, CPU strength, language) and its language grid.
#include "app/menu/Menu.h"

#include "app/menu/MenuTables.h"

namespace app {

using platform::Color;

namespace {
constexpr const char* kFontBouton = "AvenirNextCondensed-BoldItalic";
constexpr double kMargeFondChoix = 0.02;  // of the view's width, on each side of the language grid

// Null pointers are skipped, so callers may remove nodes that were never built, such as ImageAide
// when the language has no flag or ImageNiveau when Difficulte is out of range.
void remove(const std::shared_ptr<platform::Node>& node) {
    if (node) node->removeFromParent();
}
}  // namespace

void Menu::DisplaySon() {
    // Each Display function first removes its own three nodes, so it can be called again after a
    // toggle without leaving the old picture beneath the new one.
    remove(BoutonSon), remove(ImageSon), remove(LabelSon);
    const MenuLayout& m = layout_;
    BoutonSon = sprite("Bouton1.png", m.grid(5.5, 26), 0.2, 1, "BoutonSon");
    // Any nonzero Son shows "SonOK.png" with Texte(5); zero shows "SonKO.png" with Texte(6).
    ImageSon = sprite(Son != 0 ? "SonOK.png" : "SonKO.png", m.grid(3.5, 26), 0.048, 1, "ImageSon");
    LabelSon = label(kFontBouton, m.grid(5.5, 25.5), m.font(0.8), 10, Texte(Son != 0 ? 5 : 6),
                     "LabelSon");
    LabelSon->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
}

void Menu::DisplayJeton() {
    remove(BoutonJeton), remove(ImageJeton), remove(LabelJeton);
    const MenuLayout& m = layout_;
    BoutonJeton = sprite("Bouton1.png", m.grid(5.5, 21), 0.2, 1, "BoutonJeton");
    // Jeton 2 shows the red token with Texte(8); every other value shows the yellow one with
    // Texte(7).
    ImageJeton = sprite(Jeton == 2 ? "JetonRouge.png" : "JetonJaune.png", m.grid(3.5, 21), 1, 1,
                        "ImageJeton");
    LabelJeton = label(kFontBouton, m.grid(5.5, 20.5), m.font(0.8), 10, Texte(Jeton == 2 ? 8 : 7),
                       "LabelJeton");
    LabelJeton->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
}

void Menu::DisplayAide() {
    remove(BoutonAide), remove(ImageAide), remove(LabelAide);
    const MenuLayout& m = layout_;
    BoutonAide = sprite("Bouton1.png", m.grid(16.5, 26), 0.2, 1, "BoutonAide");
    LabelAide = label(kFontBouton, m.grid(16.5, 25.5), m.font(0.8), 10, Texte(69), "LabelAide");
    LabelAide->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
    // Reset before the lookup, so a language with no flag leaves no pointer to a node already
    // removed.
    ImageAide = nullptr;
    if (const Drapeau* d = drapeauDe(Langage)) {
        ImageAide = sprite(d->image, m.grid(14.5, 26), 0.14, 1, "ImageAide");
    }
}

void Menu::DisplayNiveau() {
    remove(BoutonNiveau), remove(ImageNiveau), remove(LabelNiveau);
    const MenuLayout& m = layout_;
    BoutonNiveau = sprite("Bouton1.png", m.grid(16.5, 21), 0.2, 1, "BoutonNiveau");
    ImageNiveau = nullptr;
    LabelNiveau = nullptr;
    // Outside 1..4 only the button is drawn, and the image and label stay null.
    if (Difficulte < 1 || Difficulte > 4) return;
    static constexpr const char* images[] = {"Niveau1.png", "Niveau2.png", "Niveau3.png",
                                             "Niveau4.png"};
    static constexpr double scales[] = {0.1, 0.07, 0.07, 0.055};
    // One index serves the two tables and the text number: Difficulte 3 gives i 2, "Niveau3.png"
    // at scale 0.07 set half a row lower at row 20.5, and Texte(11).
    const int i = Difficulte - 1;
    ImageNiveau = sprite(images[i], m.grid(14.5, Difficulte == 3 ? 20.5 : 21), scales[i], 1,
                         "ImageNiveau");
    LabelNiveau = label(kFontBouton, m.grid(16.5, 20.5), m.font(0.8), 10, Texte(9 + i),
                        "LabelNiveau");
    LabelNiveau->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Left);
}

// Removes all twelve nodes of the four settings rows; EffaceReglages and the Display functions
// must agree on these members, or a row is left on screen.
void Menu::EffaceReglages() {
    remove(BoutonSon), remove(LabelSon), remove(ImageSon);
    remove(BoutonJeton), remove(LabelJeton), remove(ImageJeton);
    remove(BoutonAide), remove(LabelAide), remove(ImageAide);
    remove(BoutonNiveau), remove(LabelNiveau), remove(ImageNiveau);
}

void Menu::AfficheLangage() {
    const MenuLayout& m = layout_;
    for (const Drapeau& d : kDrapeaux) {
        // Flag is indexed by language number, not by table position; the flags are drawn at z 2,
        // above the background drawn at z 1.
        Flag[d.langage] = sprite(d.image, m.grid(d.colonne, d.rangee), 0.175, 2, d.propriete);
    }
    // The scale drops as the screen-class weights grow: with only W1 nonzero at 13, it is 1 -
    // 13/130 = 0.9.
    FondChoix = sprite("Bouton5.png", m.grid(11, 21),
                       1 - m.W(1) / 130 - m.W(2) / 150 - m.W(3) / 175, 1, "FondChoix");
    // Its scale follows the screen's height, which on the tallest screens would take it past
    // the view's sides: it keeps a margin inside them.
    const double room = m.Largeur * (1 - 2 * kMargeFondChoix);
    // Only shrinks: with Largeur 400 the room is 400 × 0.96 = 384 points, and a wider sprite is
    // scaled so that its width is exactly 384.
    if (FondChoix->size().width * FondChoix->xScale() > room) FondChoix->setScale(room / FondChoix->size().width);
    BoutonFlagOK = sprite("Bouton4.png", m.grid(11, 10), 0.2, 2, "BoutonFlagOK");
    // The OK label uses the full TaillePoliceMenu, unlike the 0.8 factor of the settings rows.
    LabelFlagOK = label(kFontBouton, m.grid(11, 9.65), m.TaillePoliceMenu, 10, Texte(70),
                        "LabelFlagOK");
    LabelFlagOK->setFontColor(Color::black());
    LabelFlagOK->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Center);
}

void Menu::FinLangage() {
    for (const Drapeau& d : kDrapeaux) remove(Flag[d.langage]);
    remove(FondChoix), remove(BoutonFlagOK), remove(LabelFlagOK);
}

void Menu::Choix() {
    // The marker sits on the current language's flag; a language with no flag puts it at the scene
    // origin.
    const Drapeau* d = drapeauDe(Langage);
    BoutonChoix = sprite("Choix.png", d ? layout_.grid(d->colonne, d->rangee) : platform::Point{},
                         0.225, 2, "BoutonChoix");
}

// Called before each Choix, so only one marker exists at a time.
void Menu::FinChoix() { remove(BoutonChoix); }

}  // namespace app
