// Winning-line outlines: one table of capsule coefficients for the eleven kinds, the
// builders, the display operations the win scan calls, and EffaceInit.

#include "scene/Lines.h"

#include <numbers>

#include "scene/GameScene.h"

namespace scene {

using xalvor::Direction;

namespace {

// Class weights (ClasseEcran1..4) of one formula, written as in the capsule tables.
constexpr Coef C(double uc, double ur, double c1, double c2, double c3, double c4) {
    // Sets only the column, row and class weights; the constant, margin, font, scale and Sigma
    // weights stay 0.
    return Coef{.uc = uc, .ur = ur, .c1 = c1, .c2 = c2, .c3 = c3, .c4 = c4};
}

// One outline kind. Its direction and run length select it in IndexContour, and its five formulas
// give the capsule at the build place.
struct DefContour {
    const char* nom;
    Direction direction;
    int32_t longueur;
    Coef x1, y1, x2, y2;  // cap centres, before the shift by -Longueur and +0.5 MargeHaut
    Coef rayon;
};

// First token's cap, shared by the horizontal and both diagonal families.
constexpr Coef kX1 = C(0.67, 0, 0.06, 0.06, 0.06, 0.05);
// Bas outlines start low at 2.565 row units and their second cap lies higher. Haut outlines start
// at 7.445 and go down, hence their negated class weights.
constexpr Coef kY1Horizontal = C(0, 2.565, 0.575, 0.62, 0.62, -0.25);
constexpr Coef kY1Bas = C(0, 2.565, 0.55, 0.62, 0.62, -0.25);
constexpr Coef kY1Haut = C(0, 7.445, -0.575, -0.61, -0.61, 0.25);
// A cap radius of half a row unit, shared by every kind except the vertical one.
constexpr Coef kRayon = C(0, 0.5, -0.1, -0.1, -0.1, 0.05);

// Table order fixes each kind's index k, which also picks its slot through ShapeContour(k) and its
// name. Horizontal second caps sit about (length − 1) × 1.11 column units right of the first, e.g.
// 4 − 0.67 = 3.33 = 3 × 1.11, the same step as kPasColonne.
constexpr DefContour kContours[kNombreContours] = {
    {"ShapeVertical", Direction::Verticale, 4, C(0.67, 0, 0.065, 0.065, 0.065, 0.05),
     C(0, 2.55, 0.55, 0.625, 0.625, -0.21), C(0.67, 0, 0.065, 0.065, 0.065, 0.05),
     C(0, 5.5, -0.12, -0.125, -0.125, 0.02), C(0, 0.5, -0.1, -0.125, -0.125, 0.05)},
    {"ShapeHorizontal4", Direction::Horizontale, 4, kX1, kY1Horizontal,
     C(4, 0, -0.01, -0.01, -0.01, -0.01), kY1Horizontal, kRayon},
    {"ShapeHorizontal5", Direction::Horizontale, 5, kX1, kY1Horizontal,
     C(5.1, 0, -0.01, -0.01, -0.01, -0.02), kY1Horizontal, kRayon},
    {"ShapeHorizontal6", Direction::Horizontale, 6, kX1, kY1Horizontal,
     C(6.21, 0, -0.015, -0.015, -0.015, -0.03), kY1Horizontal, kRayon},
    {"ShapeHorizontal7", Direction::Horizontale, 7, kX1, kY1Horizontal,
     C(7.32, 0, -0.02, -0.02, -0.02, -0.04), kY1Horizontal, kRayon},
    {"ShapeDiagonaleBas4", Direction::DiagonaleBas, 4, kX1, kY1Bas, C(4, 0, 0, 0, 0, 0),
     C(0, 5.5, -0.12, -0.13, -0.13, 0.05), kRayon},
    {"ShapeDiagonaleBas5", Direction::DiagonaleBas, 5, kX1, kY1Bas, C(5.1, 0, 0, 0, 0, 0),
     C(0, 6.47, -0.35, -0.38, -0.38, 0.15), kRayon},
    {"ShapeDiagonaleBas6", Direction::DiagonaleBas, 6, kX1, kY1Bas,
     C(6.21, 0, -0.03, -0.03, -0.03, -0.03), C(0, 7.445, -0.55, -0.6, -0.61, 0.25), kRayon},
    {"ShapeDiagonaleHaut4", Direction::DiagonaleHaut, 4, kX1, kY1Haut, C(4, 0, 0, 0, 0, 0),
     C(0, 4.52, 0.12, 0.1225, 0.1225, -0.05), kRayon},
    {"ShapeDiagonaleHaut5", Direction::DiagonaleHaut, 5, kX1, kY1Haut, C(5.1, 0, 0, 0, 0, 0),
     C(0, 3.54, 0.35, 0.375, 0.375, -0.15), kRayon},
    {"ShapeDiagonaleHaut6", Direction::DiagonaleHaut, 6, kX1, kY1Haut,
     C(6.21, 0, -0.03, -0.03, -0.03, -0.03), C(0, 2.57, 0.55, 0.6, 0.6, -0.25), kRayon},
};

// Stroke width of every outline.
constexpr Coef kLargeurTrait{.k = 2, .s = 0.025, .c4 = 0.05};

// Row and column step units per direction (Verticale, Horizontale, DiagonaleBas, DiagonaleHaut).
constexpr Coef kPasRangee[4] = {
    C(0, 0.975, -0.22, -0.25, -0.25, 0.1),
    C(0, 0.975, -0.23, -0.2475, -0.2475, 0.1),
    C(0, 0.975, -0.23, -0.24, -0.24, 0.1),
    C(0, 0.975, -0.23, -0.24, -0.24, 0.1),
};
// Both step tables are indexed by the Direction's numeric value, so their entries must follow that
// enum's order.
constexpr Coef kPasColonne[4] = {
    C(1.11, 0, -0.022, -0.022, -0.022, -0.0185),
    C(1.11, 0, -0.0191, -0.0191, -0.0191, -0.0191),
    C(1.11, 0, -0.0191, -0.0191, -0.0191, -0.0191),
    C(1.11, 0, -0.0191, -0.0191, -0.0191, -0.0191),
};

// A layout formula in double precision, not yet rounded.
double Brut(const Unites& u, const Coef& c) {
    // Same sum as Unites::operator(), but left in double so CalculCapsule can shift a value before
    // its single rounding to float.
    return c.k + c.mh * u.MargeHaut + c.uc * u.UniteColonne + c.ur * u.UniteRangee +
           c.t * u.TaillePolice + c.e * u.Echelle + c.s * u.Sigma() +
           c.c1 * u.ClasseEcran[0] + c.c2 * u.ClasseEcran[1] + c.c3 * u.ClasseEcran[2] +
           c.c4 * u.ClasseEcran[3];
}

// Relies on the Direction values being 0..3 to index the four-entry step tables.
size_t IndexDirection(Direction d) { return static_cast<size_t>(d); }

// Arc angles A and B of a direction, as multiples of pi.
void Angles(Direction d, float& a, float& b) {
    // In every case B differs from A by π, so each cap arc is a half circle whose ends lie across
    // the run. Vertical caps end at 0 and −π, horizontal ones at ±π/2, and diagonal ones at right
    // angles to their slope.
    constexpr double pi = std::numbers::pi;
    switch (d) {
        case Direction::Verticale: a = 0; b = static_cast<float>(-pi); return;
        case Direction::Horizontale: a = static_cast<float>(-pi / 2); b = static_cast<float>(pi / 2); return;
        case Direction::DiagonaleBas: a = static_cast<float>(-pi / 4); b = static_cast<float>(3 * pi / 4); return;
        case Direction::DiagonaleHaut: a = static_cast<float>(-3 * pi / 4); b = static_cast<float>(pi / 4); return;
    }
}

// Guards the table index for the scene operations; DirectionContour, LongueurContour and
// NomContour do not check k themselves.
bool KindValide(int k) { return k >= 0 && k < kNombreContours; }

// The win scan's display hook for one scene.
class AffichageScene final : public xalvor::AffichageLignes {
public:
    explicit AffichageScene(GameScene& scene) : scene_(scene) {}
    // Runs that have an outline kind go to the scene's AffichageContour, and others fall back to
    // the base display. A vertical run of 5 has no kind, since the table holds only the vertical
    // 4, so it takes the base path.
    void AffichageCombinaison(Direction d, int32_t longueur, xalvor::Combinaisons& rec) override {
        const int k = IndexContour(d, longueur);
        if (k < 0) {
            AffichageLignes::AffichageCombinaison(d, longueur, rec);
            return;
        }
        scene_.AffichageContour(k, rec);
    }

private:
    // Held by reference. The two scan methods below build this object on the stack for a single
    // call.
    GameScene& scene_;
};

}  // namespace

// A linear search that returns the first match: Horizontale with 6 gives 3, and DiagonaleHaut with
// 7 gives -1.
int IndexContour(Direction direction, int32_t longueur) {
    for (int k = 0; k < kNombreContours; ++k)
        if (kContours[k].direction == direction && kContours[k].longueur == longueur) return k;
    return -1;
}

// There is no range check here, so k must be 0..10.
Direction DirectionContour(int k) { return kContours[k].direction; }
int32_t LongueurContour(int k) { return kContours[k].longueur; }
const char* NomContour(int k) { return kContours[k].nom; }

// Table positions are moved one screen length left and up by half the top margin, then rounded
// once. The radius and stroke width are not shifted.
Capsule CalculCapsule(const Unites& u, int k) {
    const DefContour& d = kContours[k];
    const double gauche = u.LongueurF;
    const double bas = 0.5 * u.MargeHaut;
    Capsule c;
    c.x1 = static_cast<float>(Brut(u, d.x1) - gauche);
    c.y1 = static_cast<float>(Brut(u, d.y1) + bas);
    c.x2 = static_cast<float>(Brut(u, d.x2) - gauche);
    c.y2 = static_cast<float>(Brut(u, d.y2) + bas);
    c.rayon = static_cast<float>(Brut(u, d.rayon));
    // With ClasseEcran3 at 52.5, the stroke is 2 + 0.025 × 52.5 ≈ 3.31 points.
    c.largeurTrait = static_cast<float>(Brut(u, kLargeurTrait));
    Angles(d.direction, c.angleA, c.angleB);
    return c;
}

platform::Path CheminCapsule(const Capsule& c) {
    platform::Path p;
    p.addArc(c.x1, c.y1, c.rayon, c.angleA, c.angleB, true);
    p.addArc(c.x2, c.y2, c.rayon, c.angleB, c.angleA, true);
    p.addArc(c.x1, c.y1, c.rayon, c.angleA, c.angleA, true);
    return p;
}

// Kept in double; AffichageContour multiplies it by the run's row or column count before rounding
// to float.
double PasRangee(const Unites& u, Direction d) { return Brut(u, kPasRangee[IndexDirection(d)]); }
double PasColonne(const Unites& u, Direction d) { return Brut(u, kPasColonne[IndexDirection(d)]); }

// ---------------------------------------------------------------------- scene operations

void GameScene::InitContour(int k) {
    // A k outside 0..10 builds nothing. Each call makes a new node and stores it in slot k;
    // EffaceInit is what detaches stored outlines.
    if (!KindValide(k)) return;
    auto contour = platform::ShapeNode::create();
    ShapeContour(k) = contour;
    const Capsule c = CalculCapsule(unites, k);
    contour->setName(NomContour(k));
    contour->setLineWidth(c.largeurTrait);
    contour->setStrokeColor(platform::Color::white());
    contour->setFillColor(platform::Color::clear());
    // Drawn at z 10, above the column highlight at z 1.
    contour->setZPosition(10);
    contour->setPath(CheminCapsule(c));
    addChild(contour);
    // The outline starts hidden, using the shared FadeOut action when one is set or else an
    // instant fade-out. It stays hidden until AffichageContour's sequence fades it in.
    contour->runAction(platform::act::sequence({FadeOut ? FadeOut : platform::act::fadeOut(0)}));
}

// Builds a fresh outline and lets the default xalvor display handle rec for this run. It then
// reads the run's row and column from rec to move the outline from its build place.
void GameScene::AffichageContour(int k, xalvor::Combinaisons& rec) {
    if (!KindValide(k)) return;
    const Direction d = DirectionContour(k);
    InitContour(k);
    xalvor::AffichageLignes{}.AffichageCombinaison(d, LongueurContour(k), rec);

    const size_t i = IndexDirection(d);
    const int32_t rangee = xalvor::RangeeCombinaison(rec, d);
    const int32_t colonne = xalvor::ColonneCombinaison(rec, d);
    // These actions are stored per direction, so a later outline of the same direction replaces
    // them. A run at row 2 and column 3 moves up 2 row steps and right 3 column steps.
    UniteVerticale[i] =
        platform::act::moveBy(0, static_cast<float>(rangee * PasRangee(unites, d)), 0);
    UniteHorizontale[i] =
        platform::act::moveBy(static_cast<float>(colonne * PasColonne(unites, d)), 0, 0);
    ShapeContour(k)->runAction(platform::act::sequence({
        // Moves right by one screen length, cancelling the -LongueurF shift of CalculCapsule, then
        // steps to the run's column and row. Only then does it fade in, so the outline appears
        // already in place.
        MoveLongueur ? MoveLongueur : platform::act::moveBy(unites.LongueurF, 0, 0),
        UniteHorizontale[i],
        UniteVerticale[i],
        FadeIn ? FadeIn : platform::act::fadeIn(0),
    }));
}

// The vertical family only has length 4.
void GameScene::AffichageCombinaison() {
    AffichageContour(IndexContour(Direction::Verticale, 4), combinaisons);
}
// A length with no kind, such as 3 or 8, makes IndexContour return -1, so AffichageContour returns
// at once.
void GameScene::AffichageCombinaisonHorizontale(int n) {
    AffichageContour(IndexContour(Direction::Horizontale, n), combinaisons);
}
void GameScene::AffichageCombinaisonDiagonaleBas(int n) {
    AffichageContour(IndexContour(Direction::DiagonaleBas, n), combinaisons);
}
void GameScene::AffichageCombinaisonDiagonaleHaut(int n) {
    AffichageContour(IndexContour(Direction::DiagonaleHaut, n), combinaisons);
}

// The scan fills combinaisons from grille and sends each found run through the hook, which draws
// its outline.
void GameScene::VerificationFinJaune() {
    AffichageScene affichage(*this);
    xalvor::VerificationFinJaune(grille, combinaisons, affichage);
}

void GameScene::VerificationFinRouge() {
    AffichageScene affichage(*this);
    xalvor::VerificationFinRouge(grille, combinaisons, affichage);
}

// Pointers stay in Contours; DumpContours skips nodes that are no longer in the scene.
void GameScene::EffaceInit() {
    for (auto& contour : Contours)
        if (contour) contour->removeFromParent();
}

// Writes each shown outline's cap centres as fields named after its kind, such as
// ShapeHorizontal4.x1.
void GameScene::DumpContours(platform::FieldWriter& w) const {
    for (int k = 0; k < kNombreContours; ++k) {
        const auto& contour = Contours[static_cast<size_t>(k)];
        if (!contour || !contour->inScene()) continue;
        const auto& elements = contour->path().elements();
        // Paths with fewer than two elements are skipped, so elements[1] is never read out of
        // range.
        if (elements.size() < 2) continue;
        // Cap centres in scene points: the path's centres moved with the node.
        const platform::Point o = contour->position();
        const std::string nom = NomContour(k);
        w.field(nom + ".x1", o.x + elements[0].point.x);
        w.field(nom + ".y1", o.y + elements[0].point.y);
        w.field(nom + ".x2", o.x + elements[1].point.x);
        w.field(nom + ".y2", o.y + elements[1].point.y);
    }
}

}  // namespace scene
