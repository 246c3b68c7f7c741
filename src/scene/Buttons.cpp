// The round-end buttons under the board: Replay, Continue and the online rematch variants.

#include "scene/GameScene.h"

namespace scene {

namespace {

constexpr Coef kXBouton{.uc = 4};
constexpr Coef kYBouton{.mh = 0.5, .ur = 1.05, .s = 0.6, .c4 = -0.3};
constexpr Coef kEchelleBouton{.e = 0.2, .s = -0.001};
// Shares the button's x and its Coef differs from kYBouton only in .ur and .s, so the label stands
// apart from the button by that difference.
constexpr Coef kYLabel{.mh = 0.5, .ur = 1.1, .s = 0.55, .c4 = -0.3};

}  // namespace

// Each call makes a new sprite and label and overwrites BoutonRejouer and LabelRejouer; a pair
// still shown should be removed with EnleveRejouer first, because its nodes stay in the scene once
// no member points at them.
void GameScene::AfficheBouton(const char* image, int texte, float taillePolice, bool videStatut) {
    if (videStatut) {
        // Online play has a second status label, cleared as well.
        if (LabelJeu) LabelJeu->setText("");
        if (mode_ == Mode::JeuOnline && LabelJeu2) LabelJeu2->setText("");
    }
    BoutonRejouer = platform::SpriteNode::create(image);
    BoutonRejouer->setName("BoutonRejouer");
    BoutonRejouer->setPosition(L(kXBouton), L(kYBouton));
    BoutonRejouer->setScale(L(kEchelleBouton));
    // The label is drawn at z 15, above the sprite at z 10.
    BoutonRejouer->setZPosition(10);
    BoutonRejouer->setZRotation(0);
    addChild(BoutonRejouer);

    LabelRejouer = platform::LabelNode::create(kPoliceCopperplate);
    LabelRejouer->setName("LabelRejouer");
    LabelRejouer->setPosition(L(kXBouton), L(kYLabel));
    // A negative size is clamped to 0.
    LabelRejouer->setFontSize(taillePolice > 0 ? taillePolice : 0);
    LabelRejouer->setZPosition(15);
    LabelRejouer->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Center);
    LabelRejouer->setFontColor(platform::Color::white());
    // `texte` picks the text through TexteColonne.
    LabelRejouer->setText(TexteColonne(texte));
    addChild(LabelRejouer);
}

void GameScene::DisplayRejouer() {
    // Online play uses a smaller text.
    const float taille = mode_ == Mode::JeuOnline ? L({.t = 0.8}) : L({.t = 1, .c4 = -0.1});
    AfficheBouton("Bouton1R.png", 15, taille, true);
}

void GameScene::DisplayContinuer() {
    // In JeuDouble, text 60 replaces 18.
    AfficheBouton("Bouton1.png", mode_ == Mode::JeuDouble ? 60 : 18,
                  L({.t = 1, .s = -0.1, .c4 = -0.1}), true);
}

void GameScene::DisplayRejouer2() {
    // The rematch variants pass false, so the status labels stay shown beside the button.
    AfficheBouton("Bouton1R.png", 16, L({.t = 0.7, .c4 = -0.05}), false);
}

void GameScene::DisplayRejouer3() { AfficheBouton("Bouton1R.png", 17, L({.t = 0.8}), false); }

void GameScene::EnleveRejouer() {
    if (BoutonRejouer) BoutonRejouer->removeFromParent();
    if (LabelRejouer) LabelRejouer->removeFromParent();
}

// Continue is drawn in the same two members, so removing it is the same as removing Replay.
void GameScene::EnleveContinuer() { EnleveRejouer(); }

}  // namespace scene
