// Column highlight: the white rectangle under the tokens of the chosen column.

#include "scene/GameScene.h"
#include "scene/ZonesPlateau.h"

namespace scene {

// A value of n outside 1..7 does nothing. Any earlier rectangle of that column is detached and
// emptied before a new node replaces it in ShapeColonne, so a column never shows two rectangles.
void GameScene::DisplayColonne(int n) {
    if (n < 1 || n > 7) return;
    ShapePtr& forme = ShapeColonne[static_cast<size_t>(n - 1)];
    if (forme) {
        forme->removeFromParent();
        forme->setPath({});
    }
    forme = platform::ShapeNode::create();
    // The rectangle spans the column's two edges from kBordsColonne, from the board's bottom to
    // its top.
    const double gauche = L(kBordsColonne[n - 1]);
    const double droite = L(kBordsColonne[n]);
    const double bas = L(kBasPlateau);
    const double haut = L(kHautPlateau);
    platform::Path chemin;
    chemin.moveTo(gauche, bas);
    chemin.lineTo(gauche, haut);
    chemin.lineTo(droite, haut);
    chemin.lineTo(droite, bas);
    chemin.lineTo(gauche, bas);
    forme->setName("ShapeColonne" + std::to_string(n));
    forme->setLineWidth(0.1);
    forme->setStrokeColor(platform::Color::clear());
    forme->setFillColor(platform::Color::rgba(1, 1, 1, 1));
    forme->setZPosition(1.0);
    forme->setPath(std::move(chemin));
    addChild(forme);
}

// Shapes are detached and emptied but kept in ShapeColonne, so a later DisplayColonne finds and
// replaces them.
void GameScene::EffaceColonne() {
    ColonneChoisie.fill(0);
    for (auto& forme : ShapeColonne)
        if (forme) forme->removeFromParent();
    for (auto& forme : ShapeColonne)
        if (forme) forme->setPath({});
}

}  // namespace scene
