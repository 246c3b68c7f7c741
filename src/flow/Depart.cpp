// The start banner of a round: level or game caption, round caption, and the five labels on
// which the countdown and START are shown.

#include "flow/Flux.h"

namespace scene {

namespace {

using Align = platform::LabelNode::HorizontalAlignment;

// x of LabelDepart and LabelDepart1..4 (A, then S, T, R, T).
const Coef kXDepart[5] = {{.uc = 4},
                          {.uc = 1.775, .s = 0.05, .c4 = 0.025},
                          {.uc = 2.9},
                          {.uc = 5.1},
                          {.uc = 6.225, .s = -0.05, .c4 = -0.05}};
// All five countdown labels share this y; only their x differs.
const Coef kYDepart{.mh = 0.5, .ur = 4.25, .c1 = 0.2, .c2 = 0.25, .c3 = 0.25, .c4 = -0.05};
const Coef kTailleDepart{.t = 3, .s = -0.2, .c4 = -0.125};

// Builds a centred label without adding it to the scene; each caller adds it. Its z of 100 puts it
// above the level image at 50, and a negative size is clamped to 0.
LabelPtr Etiquette(GameScene& s, const char* nom, const Coef& x, const Coef& y,
                   const Coef& taille, platform::Color couleur) {
    auto l = platform::LabelNode::create(kPoliceCopperplate);
    l->setName(nom);
    l->setPosition(s.L(x), s.L(y));
    const float t = s.L(taille);
    l->setFontSize(t > 0 ? t : 0);
    l->setZPosition(100);
    l->setHorizontalAlignment(Align::Center);
    l->setFontColor(couleur);
    return l;
}

}  // namespace

// Earlier banner nodes are removed first, so calling this again at each round start does not stack
// labels.
void GameScene::Depart() {
    const flow::Regles& regles = flow::ReglesPour(mode_);
    for (const auto& n : {LabelDepart, LabelDeparts[0], LabelDeparts[1], LabelDeparts[2],
                          LabelDeparts[3], LabelNiveau})
        if (n) n->removeFromParent();
    if (ImageLevel) ImageLevel->removeFromParent();

    ImageLevel = platform::SpriteNode::create("Bouton6R.png");
    ImageLevel->setName("ImageLevel");
    ImageLevel->setPosition(L({.uc = 4}), L({.mh = 0.5, .ur = 6.975, .s = -0.7}));
    ImageLevel->setScale(L({.e = 0.43}));
    ImageLevel->setZPosition(50);
    ImageLevel->setZRotation(0);
    addChild(ImageLevel);

    static const char* const kNoms[5] = {"LabelDepart", "LabelDepart1", "LabelDepart2",
                                         "LabelDepart3", "LabelDepart4"};
    for (int i = 0; i < 5; ++i) {
        auto l = Etiquette(*this, kNoms[i], kXDepart[i], kYDepart, kTailleDepart,
                           platform::Color::white());
        // LabelDepart starts the countdown at "3". The four letter labels hold a blank until the
        // rules fill them.
        l->setText(i == 0 ? "3" : " ");
        (i == 0 ? LabelDepart : LabelDepartN(i)) = l;
        addChild(l);
    }

    const auto noir = platform::Color::rgba(0, 0, 0, 1);
    LabelNiveau = Etiquette(*this, "LabelNiveau", {.uc = 4}, {.mh = 0.5, .ur = 7.25, .s = -0.7},
                            {.t = 1.5, .s = -0.1, .c4 = -0.125}, noir);
    LabelBut = Etiquette(*this, "LabelBut", {.uc = 4},
                         {.mh = 0.5, .ur = regles.RangeeBut(), .s = -0.7}, regles.TailleBut(),
                         noir);
    // The rules write the captions before the two labels are added to the scene.
    regles.Legendes(*this);
    addChild(LabelNiveau);
    addChild(LabelBut);
}

}  // namespace scene

namespace flow {

std::string LegendeManche(const GameScene& s, int32_t w, int32_t n) {
    // Example with w = 2: rounds 1 and 2 give texts 38 and 39, round 3 (2w - 1, the last a game
    // can need) gives text 46, and round 4 gives "".
    if (n >= 1 && n < 2 * w - 1) return s.TexteColonne(37 + n);
    if (n == 2 * w - 1) return s.TexteColonne(46);
    return "";
}

void EffaceDecompte(GameScene& s) {
    // The countdown labels are blanked but stay in the scene; only the level image and the two
    // captions leave.
    Ecrit(s.LabelDepart, "");
    for (const auto& l : s.LabelDeparts) Ecrit(l, "");
    if (s.ImageLevel) s.ImageLevel->removeFromParent();
    if (s.LabelNiveau) s.LabelNiveau->removeFromParent();
    if (s.LabelBut) s.LabelBut->removeFromParent();
}

}  // namespace flow
