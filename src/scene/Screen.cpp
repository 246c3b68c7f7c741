// The game screen: board picture, top and bottom panels, players' pictures, labels and the
// quit sign, built once by the scene's display step in the order of its kind.

#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "scene/GameScene.h"
#include "scene/Photo.h"

namespace scene {

namespace {

using Align = platform::LabelNode::HorizontalAlignment;
constexpr double kPi = std::numbers::pi;

// Which scenes a table row belongs to.
enum : unsigned { J = 1, D = 2, O = 4, JD = J | D, TOUS = J | D | O };

// Gives the scene kind's bit in the tables' scenes masks. A row applies to this scene only when
// its mask has this bit. A mode outside the three cases gives 0, so no row matches and nothing is
// built.
unsigned Bit(Mode m) {
    switch (m) {
        case Mode::Jeu: return J;
        case Mode::JeuDouble: return D;
        case Mode::JeuOnline: return O;
    }
    return 0;
}

using Texte = std::string (*)(const GameScene&);

// One row per label and scene kind. The same name can appear in several rows, each with a
// different mask. prop is the GameScene member that receives the node. x, y and taille are
// resolved through L. texte computes the first text from the scene at build time.
struct LabelDef {
    const char* nom;
    unsigned scenes;
    LabelPtr GameScene::*prop;
    const char* police;
    Coef x, y, taille;
    double z;
    Align align;
    Texte texte;
    bool statut = false;  ///< a status line (size mended below)
};

// Formats the player's score and then the opponent's, so 2 and 1 give "2 : 1". The 32-byte buffer
// holds two ints and the separator; snprintf truncates anything longer.
std::string Score(const GameScene& s) {
    char t[32];
    std::snprintf(t, sizeof t, "%d : %d", s.ScoreJoueur, s.ScoreAdversaire);
    return t;
}

// Status lines: 0.8 T - C1 - C2 - C3 is negative on classes 1 to 3; they then take 0.8 T.
constexpr Coef kTailleStatut{.t = 0.8, .s = -1};
constexpr Coef kTailleStatutRepli{.t = 0.8};

// These coefficients are shared by several rows, so changing one moves every row that uses it. For
// example, kYNomsJD places both names on the one- and two-player screens.
const Coef kYNomsJD{.mh = 0.5, .ur = 9.35, .s = -0.4, .c4 = 0.2};
const Coef kYNomsO{.mh = 0.5, .ur = 9.5, .s = 0.05, .c4 = 0.2};
const Coef kYCoupe{.mh = 0.5, .ur = 9.4, .s = -0.7, .c4 = 0.19};
const Coef kYRound{.mh = 0.5, .ur = 0.3, .s = 0.75, .c4 = -0.175};
const Coef kYTimer{.mh = 0.5, .ur = 1, .s = 0.6, .c4 = -0.25};
const Coef kXTimer{.uc = 7, .ur = -0.1};
const Coef kX4{.uc = 4};
// Also used for the two windows cut in MaskAdversaire and for the MaskPoint1/2 discs, so the discs
// sit exactly in those windows.
const Coef kYDisques{.mh = 0.5, .ur = 9.125, .s = -0.8, .c4 = 0.225};  // online point discs
const Coef kYPoints{.mh = 0.5, .ur = 9, .s = -0.8, .c4 = 0.225};
const Coef kYScores{.mh = 0.5, .ur = 9.15, .s = -0.3, .c4 = 0.2};
const Coef kTailleScores{.t = 0.85, .s = 0.15, .c4 = -0.05};
const Coef kYRanks{.mh = 0.5, .ur = 8.8, .s = -0.75, .c4 = 0.25};
const Coef kTailleRanks{.t = 0.95, .c4 = -0.05};

std::string Vide(const GameScene&) { return ""; }
std::string DeuxManches(const GameScene&) { return ": 2"; }  // fixed: MancheGagnante starts at 2
std::string Cpu(const GameScene&) { return "CPU"; }
// Through TexteRank, a score of 0 shows "-" and any other score shows its number.
std::string Rank1(const GameScene& s) { return GameScene::TexteRank(s.Score1); }
std::string Rank2(const GameScene& s) { return GameScene::TexteRank(s.Score2); }
std::string Espace(const GameScene&) { return " "; }
std::string Vs(const GameScene&) { return "Vs"; }
// A template, so each text column becomes a plain function that fits the Texte pointer type. N is
// 1-based. If the texts are not loaded or N is out of range, TexteColonne returns the empty string
// and the label starts blank.
template <int N>
std::string Colonne(const GameScene& s) {
    return s.TexteColonne(N);
}

// Every label of the three screens (a label's row is looked up by name and scene).
const LabelDef kLabels[] = {
    {"LabelCoupeRound", J, &GameScene::LabelCoupeRound, kPoliceAvenir, {.uc = 3.925, .c4 = 0.05},
     kYCoupe, {.t = 1.4, .c4 = -0.125}, 10, Align::Left, DeuxManches},
    {"LabelCoupeRound", D, &GameScene::LabelCoupeRound, kPoliceAvenir, kX4, kYCoupe,
     {.t = 2, .c4 = -0.125}, 10, Align::Center, Vs},
    {"LabelNom1", J, &GameScene::LabelNom1, kPoliceCopperplate, {.uc = 1.15, .s = 0.3, .c4 = -0.1},
     kYNomsJD, {.t = 1.2}, 10, Align::Left, Colonne<19>},
    {"LabelNom1", D, &GameScene::LabelNom1, kPoliceCopperplate, {.uc = 1.15, .s = 0.3, .c4 = -0.1},
     kYNomsJD, {.t = 0.8, .s = -0.05}, 10, Align::Left, Colonne<56>},
    {"LabelNom1", O, &GameScene::LabelNom1, kPoliceAvenir, {.uc = 1, .s = -0.85}, kYNomsO,
     {.t = 0.8}, 10, Align::Left, [](const GameScene& s) { return CoupeNom(s.Nom1); }},
    {"LabelNom2", J, &GameScene::LabelNom2, kPoliceCopperplate,
     {.uc = 6.15, .s = 0.3, .c4 = -0.35}, kYNomsJD, {.t = 1.2}, 10, Align::Left,
     Cpu},
    {"LabelNom2", D, &GameScene::LabelNom2, kPoliceCopperplate,
     {.uc = 6.15, .s = 0.3, .c4 = -0.35}, kYNomsJD, {.t = 0.8, .s = -0.05}, 10, Align::Left,
     Colonne<57>},
    {"LabelNom2", O, &GameScene::LabelNom2, kPoliceAvenir, {.uc = 6, .s = -0.85}, kYNomsO,
     {.t = 0.8}, 10, Align::Left, [](const GameScene& s) { return CoupeNom(s.Nom2); }},
    {"LabelDifficulte", J, &GameScene::LabelDifficulte, kPoliceCopperplate,
     {.uc = 6.15, .s = -0.9, .c4 = -0.35}, {.mh = 0.5, .ur = 9, .s = -1, .c4 = 0.2},
     {.t = 1, .s = 0.1}, 10, Align::Left, [](const GameScene& s) { return s.TexteDifficulte; }},
    {"LabelScore", TOUS, &GameScene::LabelScore, kPoliceAvenir, kX4,
     {.mh = 0.5, .ur = 8.7, .s = -0.7, .c4 = 0.3}, {.t = 1.8, .s = -0.15, .c4 = -0.125}, 15,
     Align::Center, Score},
    {"LabelJeu", JD, &GameScene::LabelJeu, kPoliceCopperplate, kX4,
     {.mh = 0.5, .ur = 1.15, .s = 0.6, .c4 = -0.3}, kTailleStatut, 15, Align::Center, Espace, true},
    {"LabelJeu", O, &GameScene::LabelJeu, kPoliceCopperplate, kX4,
     {.mh = 0.5, .ur = 1.35, .s = 0.6, .c4 = -0.3}, kTailleStatut, 15, Align::Center, Espace, true},
    {"LabelJeu2", O, &GameScene::LabelJeu2, kPoliceCopperplate, kX4,
     {.mh = 0.5, .ur = 1.05, .s = 0.6, .c4 = -0.3}, kTailleStatut, 15, Align::Center, Espace, true},
    {"LabelRound", J, &GameScene::LabelRound, kPoliceCopperplate, kX4, kYRound,
     {.t = 1.4, .s = -0.2}, 25, Align::Center, Colonne<2>},
    {"LabelRound", D, &GameScene::LabelRound, kPoliceCopperplate, kX4, kYRound,
     {.t = 1.4, .s = -0.2}, 25, Align::Center, Colonne<3>},
    {"LabelRound", O, &GameScene::LabelRound, kPoliceCopperplate, kX4, kYRound,
     {.t = 1.5, .s = -0.2, .c4 = -0.1}, 25, Align::Center, Colonne<4>},
    {"LabelTimer", JD, &GameScene::LabelTimer, kPoliceCopperplate, kXTimer, kYTimer,
     {.t = 1.25, .s = -0.1}, 25, Align::Center, Colonne<21>},
    {"LabelTimer", O, &GameScene::LabelTimer, kPoliceCopperplate, kXTimer, kYTimer,
     {.t = 1.25, .s = -0.1, .c4 = -0.025}, 25, Align::Center, Colonne<21>},
    {"LabelPoint1", O, &GameScene::LabelPoint1, kPoliceAvenir, {.uc = 2.5}, kYPoints, {.t = 1}, 10,
     Align::Center, Vide},
    {"LabelPoint2", O, &GameScene::LabelPoint2, kPoliceAvenir, {.uc = 7.5}, kYPoints, {.t = 1}, 10,
     Align::Center, Vide},
    {"LabelScore1", O, &GameScene::LabelScore1, kPoliceAvenir, {.uc = 2, .s = 0.85}, kYScores,
     kTailleScores, 10, Align::Right, Colonne<75>},
    {"LabelScore2", O, &GameScene::LabelScore2, kPoliceAvenir, {.uc = 7, .s = 0.85}, kYScores,
     kTailleScores, 10, Align::Right, Colonne<75>},
    {"LabelRank1", O, &GameScene::LabelRank1, kPoliceAvenir, {.uc = 2, .s = -0.1}, kYRanks,
     kTailleRanks, 10, Align::Right, Rank1},
    {"LabelRank2", O, &GameScene::LabelRank2, kPoliceAvenir, {.uc = 7, .s = -0.1}, kYRanks,
     kTailleRanks, 10, Align::Right, Rank2},
    {"LabelVs", O, &GameScene::LabelVs, kPoliceAvenir, kX4,
     {.mh = 0.5, .ur = 9.4, .s = -0.6, .c4 = 0.275}, {.t = 1.6, .c1 = 0.25, .c4 = -0.2}, 15,
     Align::Center, Vs},
};

// Like LabelDef, but echelle is resolved by L into the sprite's scale. The image is not in the
// row; ConstruitNoeud chooses it from the name.
struct SpriteDef {
    const char* nom;
    unsigned scenes;
    SpritePtr GameScene::*prop;
    Coef x, y, echelle;
    double z;
};

// Shared by both picture rows, so the two pictures always sit at the same height and size.
const Coef kYPhotosJD{.mh = 0.5, .ur = 9.3, .s = -0.2, .c4 = 0.2};
const Coef kEchellePhotosJD{.e = 0.15, .s = 0.0005, .c4 = -0.00025};

// Sprites of the one- and two-player screens (the online pictures: OnlineScreen.cpp).
const SpriteDef kSprites[] = {
    {"Plateau", TOUS, &GameScene::Plateau, kX4, {.mh = 0.5, .ur = 5},
     {.e = 0.9, .c1 = -0.0042, .c2 = -0.0043, .c3 = -0.0043, .c4 = 0.002}, 5},
    {"PhotoJoueur", JD, &GameScene::PhotoJoueur, {.uc = 0.5, .s = 0.2}, kYPhotosJD,
     kEchellePhotosJD, 0},
    {"PhotoAdversaire", JD, &GameScene::PhotoAdversaire, {.uc = 5.5, .s = 0.2, .c4 = -0.25},
     kYPhotosJD, kEchellePhotosJD, 0},
    {"ImageCoupeRound", J, &GameScene::ImageCoupeRound, {.uc = 3.65, .c4 = 0.1},
     {.mh = 0.5, .ur = 9.6, .s = -0.7, .c4 = 0.15}, {.e = 0.025, .c4 = -0.00005}, 10},
};

// Creation order of each screen.
const std::vector<std::string> kOrdreJeu = {
    "Plateau",   "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire",  "ImageCoupeRound",
    "LabelCoupeRound", "LabelNom1", "LabelNom2",   "LabelDifficulte", "LabelScore",
    "LabelJeu",  "MaskAdversaire2", "LabelRound",  "LabelTimer",      "MaskAdversaire3"};
// The same as kOrdreJeu minus the cup picture and the difficulty label. In every order,
// MaskAdversaire must come after both photos, because it reads their positions to cut its windows;
// a photo not yet built leaves no window.
const std::vector<std::string> kOrdreDouble = {
    "Plateau",  "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire", "LabelCoupeRound",
    "LabelNom1", "LabelNom2",  "LabelScore",      "LabelJeu",       "MaskAdversaire2",
    "LabelRound", "LabelTimer", "MaskAdversaire3"};
// Online adds the point discs, scores, ranks, "Vs" and a second status line. MaskPoint1/2 come
// after MaskAdversaire, and MaskAdversaire3 always comes last.
const std::vector<std::string> kOrdreOnline = {
    "Plateau",    "PhotoJoueur", "PhotoAdversaire", "MaskAdversaire", "MaskPoint1",
    "MaskPoint2", "LabelPoint1", "LabelPoint2",     "LabelNom1",      "LabelNom2",
    "LabelScore1", "LabelScore2", "LabelRank1",     "LabelRank2",     "LabelVs",
    "LabelScore", "LabelJeu",    "LabelJeu2",       "MaskAdversaire2", "LabelRound",
    "LabelTimer", "MaskAdversaire3"};

// A full circle as two clockwise half arcs, starting at its rightmost point.
void Cercle(platform::Path& p, double cx, double cy, double r) {
    // The moveTo makes each circle a separate subpath, not one joined by a line from the path's
    // previous point. Inside an even-odd filled outline, such a circle becomes a hole.
    p.moveTo(cx + r, cy);
    p.addArc(cx, cy, r, 0, kPi, true);
    p.addArc(cx, cy, r, kPi, 0, true);
}

// Even-odd fill is what turns every circle added inside an outline into an unfilled window. In
// MaskAdversaire, for example, this lets the pictures at z 0 show through the black panel at z 1.
ShapePtr Forme(platform::Path p, const char* nom, double largeur, platform::Color trait,
               platform::Color fond, double z) {
    auto s = platform::ShapeNode::create(std::move(p));
    s->setName(nom);
    s->setLineWidth(largeur);
    s->setStrokeColor(trait);
    s->setFillColor(fond);
    s->setEvenOddFill(true);
    s->setZPosition(z);
    return s;
}

}  // namespace

// For example, 1520 gives "1520" and 0 gives "-", which means no rank yet.
std::string GameScene::TexteRank(int32_t score) { return score == 0 ? "-" : std::to_string(score); }

// Any mode other than Jeu and JeuDouble takes the online order. Each name is built once, in list
// order, so later nodes can read earlier ones.
void GameScene::AfficheMenu() {
    const auto& ordre = mode_ == Mode::Jeu         ? kOrdreJeu
                        : mode_ == Mode::JeuDouble ? kOrdreDouble
                                                   : kOrdreOnline;
    for (const auto& nom : ordre) ConstruitNoeud(nom);
}

// Resolves a name in a fixed order: the online pictures, then the sprite table, then the label
// table, then the drawn masks. The first match builds the node and returns. A name with no row for
// this scene kind builds nothing.
void GameScene::ConstruitNoeud(const std::string& nom) {
    const unsigned bit = Bit(mode_);
    const bool online = mode_ == Mode::JeuOnline;
    const double uc = unites.UniteColonne, ur = unites.UniteRangee, mh = unites.MargeHaut;
    // The class-4 coefficient, used below only for the stroke widths of the panels.
    const double c4 = unites.Classe(4);

    // Online, the two pictures come from their own builders, not from the sprite table.
    if (online && nom == "PhotoJoueur") return ConstruitPhotoJoueur();
    if (online && nom == "PhotoAdversaire") return ConstruitPhotoAdversaire();

    for (const SpriteDef& d : kSprites) {
        // Mask test: for example, a JD row (mask 3) matches Jeu (1) and JeuDouble (2) but not
        // JeuOnline (4).
        if (nom != d.nom || !(d.scenes & bit)) continue;
        std::string image;
        if (nom == "Plateau") image = TexturePlateau;
        else if (nom == "ImageCoupeRound") image = "Manche.png";
        else {
            // With CouleurJoueur 1, the player's picture is yellow and the opponent's red. With
            // any other value they swap: for PhotoAdversaire, (false)==(false) gives yellow.
            const bool jaune = (CouleurJoueur == 1) == (nom == "PhotoJoueur");
            image = jaune ? "PersonneJ.png" : "PersonneR.png";
        }
        auto sprite = platform::SpriteNode::create(image);
        // Storing the node in its member lets the rest of the scene reach it. Building the same
        // name again overwrites the pointer but leaves the old node in the tree.
        this->*d.prop = sprite;
        sprite->setName(nom);
        sprite->setPosition(L(d.x), L(d.y));
        sprite->setScale(L(d.echelle));
        sprite->setZPosition(d.z);
        sprite->setZRotation(0);
        addChild(sprite);
        return;
    }

    for (const LabelDef& d : kLabels) {
        if (nom != d.nom || !(d.scenes & bit)) continue;
        auto label = platform::LabelNode::create(d.police);
        this->*d.prop = label;
        label->setName(nom);
        label->setPosition(L(d.x), L(d.y));
        // Status sizes use s = -1, so they can resolve below zero. Those rows fall back to 0.8 T,
        // while any other negative size is clamped to 0.
        float taille = L(d.taille);
        if (d.statut && taille < 0) taille = L(kTailleStatutRepli);
        label->setFontSize(taille > 0 ? taille : 0);
        label->setZPosition(d.z);
        label->setHorizontalAlignment(d.align);
        label->setFontColor(platform::Color::white());
        label->setText(d.texte(*this));
        addChild(label);
        return;
    }

    if (nom == "MaskAdversaire") {
        // Top panel: reaches past the left, right and top edges, with a bay under the score
        // and a round window over each player's picture.
        const double y0 = L({.mh = 0.5, .ur = 8.7, .s = -0.8, .c4 = 0.3});
        // Off the online screen, the bay corners, window radius and bay edges shift by a class-4
        // term, to match the one- and two-player picture placement.
        const double r = online ? L({.ur = 0.3}) : L({.ur = 0.3, .c4 = -0.05});
        const double xR = online ? L({.uc = 5.25}) : L({.uc = 5.25, .c4 = -0.25});
        const double xL = online ? L({.uc = 2.75}) : L({.uc = 2.75, .c4 = 0.25});
        const double rho = online ? L({.ur = 0.4}) : L({.ur = 0.4, .c4 = -0.05});
        platform::Path p;
        // The outline starts beyond the left edge at y0, rises past the top, crosses past the
        // right edge and comes back down to y0. Four arcs of radius r then shape the bay between
        // xL and xR before it closes at the left.
        p.moveTo(-uc, y0);
        p.lineTo(-uc, mh + 11 * ur);
        p.lineTo(9 * uc, mh + 11 * ur);
        p.lineTo(9 * uc, y0);
        p.addArc(xR, y0 + r, r, -kPi / 2, kPi, true);
        p.addArc(xR - 2 * r, y0 + r, r, 0, kPi / 2, false);
        p.addArc(xL + 2 * r, y0 + r, r, kPi / 2, kPi, false);
        p.addArc(xL, y0 + r, r, 0, -kPi / 2, true);
        p.lineTo(-uc, y0);
        // Each existing picture gets a round window of radius rho at its current position. A null
        // photo gets no window.
        for (const SpritePtr& photo : {PhotoAdversaire, PhotoJoueur})
            if (photo) Cercle(p, photo->position().x, photo->position().y, rho);
        // Online, the two point-disc windows use the same centres (2.5 and 7.5 column units) and
        // radius as MaskPoint1/2.
        if (online) {
            const double yd = L(kYDisques);
            Cercle(p, L({.uc = 7.5}), yd, L({.ur = 0.3}));
            Cercle(p, L({.uc = 2.5}), yd, L({.ur = 0.3}));
        }
        // The stroke grows with the class-4 coefficient, more slowly online: with c4 = 4 it is
        // 2.04 online and 2.1 otherwise.
        const double trait = online ? 2 + 0.01 * c4 : 2 + 0.025 * c4;
        MaskAdversaire = Forme(std::move(p), "MaskAdversaire", trait, platform::Color::white(),
                               platform::Color::black(), 1);
        addChild(MaskAdversaire);
        return;
    }

    // Computed before both branches because MaskAdversaire2 and MaskAdversaire3 draw the same
    // quit-sign circle at (qx, yq), with radius 0.5 row unit.
    const double yq = L({.mh = 0.5, .ur = 0.8, .s = 0.3, .c4 = -0.2});
    const double qx = L({.uc = 1, .ur = 0.1});
    // z 20 puts this panel and its quit sign above the labels (z 10 to 25 excluding 25) and the
    // board (z 5).
    if (nom == "MaskAdversaire2") {
        // Bottom panel: reaches past the left, right and bottom edges, with a bay above the
        // status line, then the quit sign (circle and cross) at the bottom left.
        const double y1 = L({.mh = 0.5, .ur = 1.5, .s = 0.6, .c4 = -0.3});
        const double r = L({.ur = 0.3});
        platform::Path p;
        p.moveTo(-uc, y1);
        p.lineTo(-uc, -ur);
        p.lineTo(9 * uc, -ur);
        p.lineTo(9 * uc, y1);
        p.addArc(6 * uc, y1 - r, r, kPi / 2, kPi, false);
        p.addArc(6 * uc - 2 * r, y1 - r, r, 0, -kPi / 2, true);
        p.addArc(2 * uc + 2 * r, y1 - r, r, -kPi / 2, kPi, true);
        p.addArc(2 * uc, y1 - r, r, 0, kPi / 2, false);
        p.lineTo(-uc, y1);
        Cercle(p, qx, yq, L({.ur = 0.5}));
        // Each stroke of the cross starts with its own moveTo, so the two diagonals stay separate
        // lines and do not close into a shape.
        p.moveTo(L({.uc = 1, .ur = 0.35}), yq - L({.ur = 0.3}));
        p.lineTo(L({.uc = 1, .ur = -0.15}), yq + L({.ur = 0.3}));
        p.moveTo(L({.uc = 1, .ur = -0.15}), yq - L({.ur = 0.3}));
        p.lineTo(L({.uc = 1, .ur = 0.35}), yq + L({.ur = 0.3}));
        MaskAdversaire2 = Forme(std::move(p), "MaskAdversaire2", 2 + 0.025 * c4,
                                platform::Color::white(), platform::Color::black(), 20);
        addChild(MaskAdversaire2);
        return;
    }
    // A disc with a clear stroke, one level below MaskAdversaire2. Where the sign's circle leaves
    // an even-odd hole in the panel, this disc fills it with black behind the cross.
    if (nom == "MaskAdversaire3") {
        platform::Path p;
        Cercle(p, qx, yq, L({.ur = 0.5}));
        MaskAdversaire3 = Forme(std::move(p), "MaskAdversaire3", 2 + 0.025 * c4,
                                platform::Color::clear(), platform::Color::black(), 19);
        addChild(MaskAdversaire3);
        return;
    }
    // The left disc is yellow when CouleurJoueur is 1 and red otherwise; the right disc takes the
    // other colour. Any other name falls through and builds nothing.
    if (nom == "MaskPoint1" || nom == "MaskPoint2") {
        const bool gauche = nom == "MaskPoint1";
        const bool jaune = (CouleurJoueur == 1) == gauche;
        platform::Path p;
        const double yd = L(kYDisques);
        Cercle(p, L({.uc = gauche ? 2.5 : 7.5}), yd, L({.ur = 0.3}));
        auto disque = Forme(std::move(p), nom.c_str(), 2, platform::Color::white(),
                            jaune ? platform::Color::rgba(0.9, 0.9, 0, 1)
                                  : platform::Color::rgba(0.9, 0, 0, 1),
                            1);
        (gauche ? MaskPoint1 : MaskPoint2) = disque;
        addChild(disque);
    }
}

}  // namespace scene
