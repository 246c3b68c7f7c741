#pragma once
// The game scenes: one base class holding the board, the round state, the layout, the
// sounds, the display nodes and every shared operation; `Jeu`, `JeuDouble` and
// `JeuOnline` (Scenes.h) add only what differs.
//
// The implementation is split by topic:
//   GameSceneSetup.cpp  construction order, start values, textures, reset
//   Records.cpp         settings, texts, screen size and online record (through the store)
//   Sounds.cpp          click player, effect sounds and scene actions
//   Floors.cpp          the seven column floors
//   Screen.cpp          board picture, panels, labels (all three scenes)
//   OnlineScreen.cpp    the online players' photos or default pictures
//   Buttons.cpp         round-end buttons
//   QuitConfirm.cpp     the quit confirmation's alert and its answer
//   Tokens.cpp          token nodes, previews, preview clearing, drop start
//   Dump.cpp            named fields for the headless dump
//   Input.cpp, Highlight.cpp, Drop.cpp, Clearing.cpp, Lines.cpp   column input, fall
//                       watch, board clearing and winning lines
//   ../flow/*.cpp       match flow: per-frame update, referee, rounds, online play
// Each subsystem declares its operations in its marked section below.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Grille.h"
#include "cpu/EtatCpu.h"
#include "platform/core/Action.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "scene/Layout.h"

namespace platform {
class ClickPlayer;
}

namespace scene {

/// Which of the three ways to play a scene is.
enum class Mode { Jeu, JeuDouble, JeuOnline };

/// Font names used by the game screens (mapped to installed fonts by the backend).
inline constexpr const char* kPoliceCopperplate = "Copperplate-Bold";
inline constexpr const char* kPoliceAvenir = "AvenirNextCondensed-HeavyItalic";

using SpritePtr = platform::SpriteNodePtr;
using LabelPtr = platform::LabelNodePtr;
using ShapePtr = platform::ShapeNodePtr;

/// A game scene: build it with `GameScene::cree<Jeu>(size)` (or the registry), never with
/// make_shared alone, since the building steps need the scene's shared handle.
class GameScene : public platform::Scene {
public:
    ~GameScene() override;

    // ------------------------------------------------------------------ construction
    /// Makes a scene of type T (Jeu, JeuDouble or JeuOnline) and runs its construction.
    template <class T>
    static std::shared_ptr<T> cree(platform::Size size) {
        auto s = std::make_shared<T>(size);
        s->initWithSize();
        return s;
    }
    /// The construction steps, in the game's order (called once by cree).
    void initWithSize();
    /// The scene's kind.
    Mode mode() const { return mode_; }
    std::string className() const override;
    /// Shared handle to this scene.
    std::shared_ptr<GameScene> self();

    /// The board reset: zeroes the board, the winning-run record and the per-round fields of
    /// this kind of scene (Jeu also its CPU flags, JeuOnline its rematch, end-of-game and
    /// sound-rotation fields); leaves the colours, scores, start values, settings, texts,
    /// layout and nodes alone.
    virtual void InitialisationVariable();
    /// Step 16 of construction: the start values of the round state.
    virtual void ValeursDepart();
    /// Online scene: ranks the two players from Score1 and Score2 (MeilleurJoueur).
    void ClasseJoueurs();
    /// Loads the three textures' names.
    void AtlasTexture();

    // ------------------------------------------------------------------ records (store)
    void InitialisationDimension();  ///< empty screen-size lists
    void Dimension();                ///< reads the stored screen size
    void InitialisationParametre();  ///< empty settings lists
    void Parametre();                ///< reads the settings
    void InitialisationTexte();      ///< empty text lists
    void Texte();                    ///< reads the texts of the chosen language
    void InitialisationJeuOnlinejoueur();  ///< online: empty record lists
    void JeuOnlinejoueur();                ///< online: reads the online-match record
    /// Online: writes Debut, CodeEnvoi (as Colonne), Score1 and Score2 into the record.
    void MAJMultijoueur();
    /// Text of column n (1..135) in the chosen language, "" when not loaded.
    const std::string& TexteColonne(int n) const;

    // ------------------------------------------------------------------ layout
    /// Computes the layout units from the stored size and sets the world's gravity.
    void CalculRelatif();
    /// Evaluates a layout formula with this scene's units.
    float L(const Coef& c) const { return unites(c); }

    // ------------------------------------------------------------------ sounds and actions
    void InitialisationSon();     ///< prepares the click player
    void SonBouton();             ///< plays the click when Son is 1
    void InitialisationAction();  ///< builds the effect sounds and the scene actions
    /// Plays an effect: runs a one-action sequence of it on MaskAdversaire (nothing when the
    /// scene has no such effect or no MaskAdversaire).
    void JoueSon(const platform::ActionPtr& son);

    // ------------------------------------------------------------------ floors
    /// Builds the seven column floors Ground01..Ground07 and adds them to the scene.
    void PositionnementMenu();
    /// Floor node of column c (1..7).
    SpritePtr& Ground(int c) { return Grounds[static_cast<size_t>(c - 1)]; }

    // ------------------------------------------------------------------ display
    /// Builds the board picture and the heads-up display (the scene's own display step).
    void AfficheMenu();
    /// Online: the local player's picture (photo or default) built from the data folder.
    void ConstruitPhotoJoueur();
    /// Online: takes PhotoAdversaire off the scene and builds it again (photo when the file
    /// exists and Flag2 is 1, else the default picture of the other colour), scaled as at the
    /// screen's construction or, when `recharge`, as on a reload of the opponent's record.
    void ConstruitPhotoAdversaire(bool recharge = false);
    /// Online: "%d" of a leaderboard score, "-" for 0.
    static std::string TexteRank(int32_t score);

    // ------------------------------------------------------------------ round-end buttons
    void DisplayRejouer();    ///< Replay button (text 15)
    void DisplayContinuer();  ///< Continue button (text 18 in Jeu, 60 in JeuDouble)
    void DisplayRejouer2();   ///< online: the opponent asks for a new game (text 16)
    void DisplayRejouer3();   ///< online: waiting for the opponent (text 17)
    void EnleveRejouer();     ///< takes the shown button off the scene
    void EnleveContinuer();   ///< the same (online)

    // ------------------------------------------------------------------ quit confirmation
    /// Opens the quit confirmation: AlerteQuitter 1, click, alert with TexteQuitter1..4.
    void OuvreAlerteQuitter();
    /// The alert's answer: index 1 leaves for the main menu (online: abandon sent first);
    /// any other index closes it and the game goes on.
    void alertViewClickedButtonAtIndex(int index);

    // ------------------------------------------------------------------ token nodes
    /// Creates the node of cell (c, r) at the top of column c in the colour to play.
    void AfficheJeton(int c, int r);
    /// Takes the node of cell (c, r) off the scene (the property keeps it).
    void EnleveJeton(int c, int r);
    /// Preview of column n: the node of its next free cell, created anew.
    void AfficheJetonColonne(int n);
    /// Takes every column's preview node off the scene, by fill count.
    void EffaceJeton();
    /// Drop start of column n: counts the token and lets the node of the cell just filled fall.
    void TombeJetonColonne(int n);
    /// Token node of cell (c, r).
    SpritePtr& Jeton(int c, int r) { return Jetons[static_cast<size_t>(6 * (c - 1) + (r - 1))]; }
    /// x of column c's tokens and floor.
    float XColonne(int c) const;

    // ------------------------------------------------------------------ column input
    // (touches, highlights, contacts, received moves: StandinsInput.cpp until column input)
    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void didBeginContact(const platform::Contact& contact) override;
    /// Online: observer of "ReceptionColonne".
    void ReceptionColonne();

    // ------------------------------------------------------------------ winning lines
    // >>> column input, drop, clearing and winning lines (Input.cpp, Highlight.cpp, Drop.cpp,
    // >>> Clearing.cpp, Lines.cpp): declarations of the column-input side, kept together here.
    /// Lights column n (1..7): a white rectangle over the board's height, under the tokens;
    /// replaces the column's earlier rectangle.
    void DisplayColonne(int n);
    /// Ends the column choice: the seven ColonneChoisie flags go to 0, every rectangle goes.
    void EffaceColonne();
    /// The Replay/Continue button's touch: Jeu and JeuDouble ask the update for the next game
    /// (EtatManche 1 -> 2); JeuOnline sends the opponent a request for a new game.
    void DemandeRejouer();
    /// Commits a move in column n: raises its count, writes CouleurJeu in the new cell and
    /// arms the landing node (CodeContact). Nothing on a full column or a bad n.
    void CalculColonne(int n);
    /// A whole move for the CPU or the online opponent: preview, commit, release. Nothing on
    /// a full column (no token, no end of fall).
    void TombeColonne(int n);
    /// Contact end: disarms the node named by CodeContact (floor: no contact test, no
    /// collision; token: no contact test, no gravity; token of row 5: also no contact test on
    /// the token of row 6). FinChute calls it first.
    void EnleveContact();
    /// Throws the tokens out: clearing sound, strong gravity, floors removed, a kick to each.
    void EnleveGround();
    /// Takes the 42 token nodes off the scene.
    void EnleveTous();
    /// Win scans for one colour: each run found is outlined and its length recorded.
    void VerificationFinJaune();
    void VerificationFinRouge();
    /// Outline builders: a fresh capsule for a run starting in column 1, one screen length
    /// to the left, faded out. InitHorizontal(4..7), the diagonals (4..6).
    void InitContour(int k);  ///< kind k (0..10, see scene/Lines.h)
    void InitVerticale() { InitContour(0); }
    void InitHorizontal(int n) { InitContour(n - 3); }
    void InitDiagonaleBas(int n) { InitContour(n + 1); }
    void InitDiagonaleHaut(int n) { InitContour(n + 4); }
    /// Display operations: build the kind's outline, set the direction's length field in
    /// `rec`, move the outline onto the run given by the record and fade it in.
    void AffichageContour(int k, xalvor::Combinaisons& rec);
    void AffichageCombinaison();                     ///< vertical run of 4
    void AffichageCombinaisonHorizontale(int n);     ///< n = 4..7
    void AffichageCombinaisonDiagonaleBas(int n);    ///< n = 4..6
    void AffichageCombinaisonDiagonaleHaut(int n);   ///< n = 4..6
    /// Takes the eleven outlines off the scene (the properties keep them).
    void EffaceInit();
    /// Dump of the outlines on the scene: "<ShapeName>.x1/.y1/.x2/.y2", cap centres in
    /// scene points.
    void DumpContours(platform::FieldWriter& w) const;

    std::array<ShapePtr, 7> ShapeColonne;  ///< ShapeColonne1..7 (highlights)
    /// ShapeVertical, ShapeHorizontal4..7, ShapeDiagonaleBas4..6, ShapeDiagonaleHaut4..6.
    std::array<ShapePtr, 11> Contours;
    ShapePtr& ShapeContour(int k) { return Contours[static_cast<size_t>(k)]; }
    /// Last row and column steps per direction (vertical, horizontal, rising, falling):
    /// UniteVerticaleV/H/D1/D2 and UniteHorizontaleV/H/D1/D2.
    std::array<platform::ActionPtr, 4> UniteVerticale, UniteHorizontale;
    // <<< end of the column-input declarations

    // ------------------------------------------------------------------ match flow
    // >>> match flow (src/flow): round phases, countdown, move clock, referee, endings.
    // The per-kind branches are the scene's rules (flow/Flux.h).
    /// The per-frame round phases: restart, reset, round start, countdown, move clock,
    /// time-out and the CPU's turn.
    void update(double now) override;
    /// The end-of-fall step, run by the Chute timer 0.75 s after the last landing contact:
    /// ends the contact watch, scans the colour that moved, then passes the turn or ends
    /// the round.
    void FinChute();
    /// Online: observer of "ReceptionMAJAdversaire" (online play).
    void ReceptionMAJAdversaire();
    /// 1 s after a round that did not end the game: "Next round", restart requested.
    void MancheSuivante();
    /// 2 s after the deciding round: the local player (player 1) won the game.
    void FinPartieGagne();
    /// 2 s after the deciding round: the game is lost (player 2 won it).
    void FinPartiePerdu();
    /// One-player scene: the achievement for runs in two or more directions in one move.
    void CombiReport();
    /// Builds the start banner and the five countdown labels.
    void Depart();
    /// Leaving the scene ends every pending step of the old game.
    void willMoveFromView(platform::View& view) override;
    /// Dump of the flow's nodes and state (cups shown, clock stamps).
    void DumpFlux(platform::FieldWriter& w) const;

    LabelPtr LabelDepart, LabelNiveau, LabelBut, LabelTimer2;
    std::array<LabelPtr, 4> LabelDeparts;  ///< LabelDepart1..4 (S, T, R, T of START)
    SpritePtr ImageLevel;
    std::array<SpritePtr, 8> ImageCoupes;  ///< ImageCoupe1..8
    LabelPtr& LabelDepartN(int n) { return LabelDeparts[static_cast<size_t>(n - 1)]; }
    SpritePtr& ImageCoupe(int n) { return ImageCoupes[static_cast<size_t>(n - 1)]; }
    // <<< end of the match-flow declarations

    // ------------------------------------------------------------------ headless dump
    void dumpFields(platform::FieldWriter& w) const override;

    // ================================================================== state
    // Board and winning runs (CouleurJeu, the colour to play, is grille.CouleurJeu).
    xalvor::Grille grille;
    xalvor::Combinaisons combinaisons;
    int32_t TotalCombinaisons = 0;
    int32_t& Case(int c, int r) { return grille.Case(c, r); }
    int32_t& HauteurColonne(int c) { return grille.HauteurColonne(c); }

    // Settings copies.
    int32_t Son = 0, Langage = 0, Pays = 0, Pion = 0, Difficulte = 0, Timer = 0;
    int32_t CouleurJoueur = 0;

    // Text copies.
    std::vector<std::string> columnTexte;  ///< element n-1: text of column n
    std::array<std::string, 4> TexteQuitter;  ///< TexteQuitter1..4 (texts 52..55)
    std::string TexteDifficulte;              ///< Jeu: the CPU strength's name

    // Screen-size lists and the layout block.
    std::vector<std::string> columnLongueur, columnLargeur;
    Unites unites;

    // Online-match copies (JeuOnline).
    int32_t Debut = 0, Flag1 = 0, Rank1 = 0, Score1 = 0, Flag2 = 0, Rank2 = 0, Score2 = 0;
    std::string Nom1, Nom2;
    int32_t CodeEnvoi = 0;  ///< the move code to send, or the one just received
    /// JeuOnline: the column of the token dropped last. The end of its fall sends this, not
    /// CodeEnvoi, which a code or the opponent's entry received during the fall overwrites.
    int32_t ColonneJouee = 0;
    int32_t MeilleurJoueur = 0;
    int32_t PhotoMeExiste = 0, PhotoAdversaireExiste = 0;

    // Round state.
    int32_t JoueurActif = 0, PremierJoueur = 0, EtapeJeu = 0, EtatManche = 0;
    int32_t TourAdversaire = 0;
    int32_t ScoreJoueur = 0, ScoreAdversaire = 0;
    int32_t CompteurManche = 0, NumeroManche = 0, MancheGagnante = 0, DureeTimer = 0;
    int32_t Niveau = 0, FinJeu = 0;
    int32_t CoupesJoueur = 0, CoupesAdversaire = 0;  // JeuDouble
    int32_t PointsJoueur = 0, PointsAdversaire = 0;  // JeuOnline, and below
    int32_t AttenteAdversaire = 0, PartieGagnee = 0, PartiePerdue = 0, PartieTerminee = 0;
    int32_t RejouerJoueur = 0, RejouerAdversaire = 0, CompteurSonInit = 0, CompteurSonPerdu = 0;
    /// JeuOnline: the opponent's first column of a round that it begins, come between the move
    /// that decided the last round and the end of this device's countdown; played when the
    /// countdown ends (0 none).
    int32_t ColonneRetenue = 0;
    /// JeuOnline: 1 while the game network has heard nothing from its service for a while (its
    /// own link may be dead): the opponent's silence then proves nothing, and its watches wait.
    int32_t LiaisonMuette = 0;
    /// JeuOnline: the column of the 42nd token played here, until the opponent's device sends
    /// it back after the full board (0 none).
    int32_t EchoAttendu = 0;
    /// JeuOnline: the opponent's departure (abandon code 14 or disconnection code 15) come once
    /// its deciding move was seen (its token still falling, or the game's end due): it waits
    /// for that token and that end, and then moves no points (0 none).
    int32_t DepartRetenu = 0;
    std::array<int32_t, 3> BipTimer{};  ///< BipTimer1..3
    float TempsRestant = 0;

    // Column input.
    std::array<int32_t, 7> ColonneChoisie{};  ///< ColonneChoisie1..7
    int32_t ColonnePleine = 0, EtatChute = 0, CodeContact = 0, AlerteQuitter = 0;

    // CPU (Jeu): CoupJoue and InterdictionColonne1..7 of the CPU's current move.
    xalvor::EtatCpu cpu;
    std::array<int32_t, 7> InterdictionAuto{};  ///< InterdictionAuto1..7

    // Clock stamps and timers.
    double TimeRejoue = 0, lastRejoue = 0, TimeTimer = 0, lastTimer = 0;
    double TimeRebourd = 0, lastRebourd = 0;  // JeuOnline
    platform::TimerId Chute = 0;  ///< the pending end-of-fall timer
    platform::TimerId Fin = 0;    ///< JeuOnline: the pending end-of-game timer

    // Textures (image names).
    std::string JetonJaune, JetonRouge, TexturePlateau;

    // Sounds and actions; an effect the scene does not have stays null.
    std::shared_ptr<platform::ClickPlayer> MusiqueBouton;
    platform::ActionPtr SonChuteAction, SonBeep1, SonBeep2, SonTimer1, SonTimer2, SonEncore,
        SonGagne, SonGagne2, SonPerdu, SonPerdu1, SonPerdu2, SonInit, SonInit1, SonInit2, SonInit3,
        SonOnline, SonRejouer, SonTour, SonPoint;
    platform::ActionPtr FadeOut, FadeIn, MoveLongueur;
    platform::ActionPtr Deplace, DeplaceI, Zoom, Zoom2, ZoomI, Rotate, Wait, Wait2;  // JeuOnline

    // Column floors and token nodes.
    std::array<SpritePtr, 7> Grounds;   ///< Ground01..Ground07
    std::array<SpritePtr, 42> Jetons;   ///< Jeton11..Jeton76, column by column

    // Display nodes.
    SpritePtr Plateau, PhotoJoueur, PhotoAdversaire, ImageCoupeRound;
    ShapePtr MaskAdversaire, MaskAdversaire2, MaskAdversaire3, MaskPoint1, MaskPoint2;
    LabelPtr LabelCoupeRound, LabelNom1, LabelNom2, LabelDifficulte, LabelScore, LabelJeu,
        LabelJeu2, LabelRound, LabelTimer, LabelPoint1, LabelPoint2, LabelScore1, LabelScore2,
        LabelRank1, LabelRank2, LabelVs;

    // Round-end button.
    SpritePtr BoutonRejouer;
    LabelPtr LabelRejouer;

protected:
    GameScene(platform::Size size, Mode mode);
    /// Online scene: registers its observers (construction step 2).
    virtual void EnregistreObservateurs() {}
    /// Online scene: sends the abandon before leaving (quit confirmation's "Yes").
    virtual void AvantQuitter() {}

private:
    void ConstruitNoeud(const std::string& nom);
    void AfficheBouton(const char* image, int texte, float taillePolice, bool videStatut);
    void PresenteMenuPrincipal();

    Mode mode_;
};

}  // namespace scene
