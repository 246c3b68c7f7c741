// Construction order, start values, the board reset and the textures of the game scenes.

#include "platform/physics/PhysicsWorld.h"
#include "scene/GameScene.h"
#include "scene/Scenes.h"

namespace scene {

// Only the mode is set here; the rest of the state is filled in by initWithSize.
GameScene::GameScene(platform::Size size, Mode mode) : platform::Scene(size), mode_(mode) {}

GameScene::~GameScene() = default;

// The switch has no default, so a mode_ value outside the three cases falls through to "Jeu".
std::string GameScene::className() const {
    switch (mode_) {
        case Mode::Jeu: return "Jeu";
        case Mode::JeuDouble: return "JeuDouble";
        case Mode::JeuOnline: return "JeuOnline";
    }
    return "Jeu";
}

// shared_from_this throws std::bad_weak_ptr unless the scene is already owned by a
// std::shared_ptr, and the cast assumes the object is a GameScene.
std::shared_ptr<GameScene> GameScene::self() {
    return std::static_pointer_cast<GameScene>(shared_from_this());
}

// Order matters here. Observers are registered and physics is installed before any state is set,
// and Dimension runs before CalculRelatif. ValeursDepart runs after Parametre and after the online
// player steps, so any field that both touch ends with its start value.
void GameScene::initWithSize() {
    EnregistreObservateurs();
    setBackgroundColor(platform::Color::black());
    platform::installPhysics(*this);
    InitialisationVariable();
    InitialisationSon();
    InitialisationDimension();
    InitialisationParametre();
    // Only in online mode, the player records are prepared before Texte, then built and ranked
    // after Parametre.
    if (mode_ == Mode::JeuOnline) InitialisationJeuOnlinejoueur();
    InitialisationTexte();
    Dimension();
    CalculRelatif();
    InitialisationAction();
    Parametre();
    if (mode_ == Mode::JeuOnline) {
        JeuOnlinejoueur();
        ClasseJoueurs();
    }
    Texte();
    ValeursDepart();
    AtlasTexture();
    PositionnementMenu();
    AfficheMenu();
}

// Clears the board, the found combinations, the per-column choice flags, and the turn, round and
// alert flags. The Jeu and JeuOnline versions run this first, then clear their own fields.
void GameScene::InitialisationVariable() {
    grille.Vide();
    combinaisons = xalvor::Combinaisons{};
    TotalCombinaisons = 0;
    ColonneChoisie.fill(0);
    ColonnePleine = 0;
    EtatChute = 0;
    CodeContact = 0;
    AlerteQuitter = 0;
    TourAdversaire = 0;
    EtatManche = 0;
    BipTimer.fill(0);
}

void Jeu::InitialisationVariable() {
    GameScene::InitialisationVariable();
    cpu.Vide();
    InterdictionAuto.fill(0);
}

void JeuOnline::InitialisationVariable() {
    GameScene::InitialisationVariable();
    PartieGagnee = 0;
    PartiePerdue = 0;
    RejouerJoueur = 0;
    RejouerAdversaire = 0;
    CompteurSonInit = 0;
    CompteurSonPerdu = 0;
}

void GameScene::ValeursDepart() {
    JoueurActif = 0;
    PremierJoueur = 0;
    EtapeJeu = 0;
    ScoreJoueur = 0;
    ScoreAdversaire = 0;
    // A match starts at round 1 and is won at two rounds, and the turn timer starts at 20.
    CompteurManche = 1;
    NumeroManche = 1;
    MancheGagnante = 2;
    DureeTimer = 20;
    Niveau = 1;
    FinJeu = 0;
}

void JeuDouble::ValeursDepart() {
    GameScene::ValeursDepart();
    // This replaces the 20 set by the base call just above, so these two lines must stay in this
    // order.
    DureeTimer = 30;
    CoupesJoueur = 0;
    CoupesAdversaire = 0;
}

void JeuOnline::ValeursDepart() {
    GameScene::ValeursDepart();
    PointsJoueur = 0;
    PointsAdversaire = 0;
    AttenteAdversaire = 0;
    PartieGagnee = 0;
    PartiePerdue = 0;
    PartieTerminee = 0;
    ColonneRetenue = 0;
    EchoAttendu = 0;
    DepartRetenu = 0;
}

// MeilleurJoueur is 0 on a tie, else the number of the higher score: Score1 3 and Score2 5 give 2.
// On a tie Rank2 takes Rank1's value.
void GameScene::ClasseJoueurs() {
    MeilleurJoueur = 0;
    if (Score1 == Score2)
        Rank2 = Rank1;
    else
        MeilleurJoueur = Score1 > Score2 ? 1 : 2;
}

// Only file names are set here; no image is read in this method.
void GameScene::AtlasTexture() {
    JetonJaune = "JetonJaune.png";
    JetonRouge = "JetonRouge.png";
    TexturePlateau = "Plateau.png";
}

// Maps four notification names to handlers on this scene. The last two only set LiaisonMuette to 1
// or back to 0.
void JeuOnline::EnregistreObservateurs() {
    observe("ReceptionColonne", [this] { ReceptionColonne(); });
    observe("ReceptionMAJAdversaire", [this] { ReceptionMAJAdversaire(); });
    observe("LiaisonMuette", [this] { LiaisonMuette = 1; });
    observe("LiaisonEntendue", [this] { LiaisonMuette = 0; });
}

}  // namespace scene
