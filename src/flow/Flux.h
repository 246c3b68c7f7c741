#pragma once
// The match flow shared by the three game scenes: the per-frame round phases and the
// end-of-fall referee live in GameScene (src/flow/*.cpp); what differs between Jeu,
// JeuDouble and JeuOnline is asked of the scene's rules (`Regles`), one object per kind.

#include <cstdint>
#include <functional>
#include <string>

#include "scene/GameScene.h"

namespace flow {

using scene::Coef;
using scene::GameScene;

/// What one kind of game scene does at each branch point of the shared flow. The shared
/// steps run first; each hook runs where the scene's own branch belongs.
class Regles {
public:
    virtual ~Regles() = default;

    // ---------------------------------------------------------------- per-frame update
    /// First steps of the frame, after the timestamps (online: the opponent watches and
    /// the rematch).
    virtual void AvantEtapes(GameScene&, double /*now*/) const {}
    /// True while the restart, reset, round-start, countdown and clock-start steps must
    /// not run (online: the game was ended by the opponent's departure).
    virtual bool Arrete(const GameScene&) const { return false; }
    /// Text of the move clock at the restart step.
    virtual const char* HorlogeAuRedemarrage() const { return " "; }
    /// The restart after a finished game or series (FinJeu set).
    virtual void NouvellePartie(GameScene&) const {}
    /// Last part of the restart step (the one-player scene refreshes its wins-needed label).
    virtual void ApresRedemarrage(GameScene&) const {}
    /// Extra labels at the start of a round.
    virtual void DebutManche(GameScene&) const {}
    /// The end of the countdown: clears the banner (EffaceDecompte) and hands out the
    /// first move of the round.
    virtual void PremierCoup(GameScene&) const = 0;
    /// Captions of the start banner (the level or game line, the round line).
    virtual void Legendes(GameScene&) const = 0;
    /// y coefficient of the round caption's row (the online banner sits higher).
    virtual double RangeeBut() const { return 6.35; }
    /// Font size of the round caption.
    virtual Coef TailleBut() const { return {.t = 2.5, .s = -0.2, .c4 = -0.125}; }
    /// Beeps of the move clock: the warning at 3 s left plays while the wins needed are at
    /// most `BipTrois()`, the one at 2 s while they are at most `BipDeux()`.
    virtual int32_t BipTrois() const { return 1000; }
    virtual int32_t BipDeux() const { return 1000; }
    /// The local side's move time ran out (after the common steps).
    virtual void TempsEcoule(GameScene&) const = 0;
    /// Last steps of the frame, after the CPU-turn step (online: the opponent's time-out).
    virtual void ApresEtapes(GameScene&, double /*now*/) const {}

    // ---------------------------------------------------------------- end of a fall
    /// The one-player scene keeps the sum of the run lengths for its achievement report.
    virtual bool GardeTotal() const { return false; }
    /// The round goes on: hand the turn over (the colour to play is already switched).
    virtual void TourSuivant(GameScene&) const = 0;
    /// The round ends (before the centre label is placed).
    virtual void FinDeManche(GameScene&) const {}
    /// Font size of the centre label at the end of a round.
    virtual Coef TailleResultat() const { return {.t = 1.2, .c1 = -0.1, .c4 = -0.1}; }
    /// A full board without a line (by default: the draw texts, next round in 1 s).
    virtual void Nulle(GameScene&) const;
    /// The colour that has just moved completed a line.
    virtual void MancheGagnee(GameScene&) const = 0;

    // ---------------------------------------------------------------- one-shot steps
    virtual void MancheSuivante(GameScene&) const;
    virtual void FinPartieGagne(GameScene&) const = 0;
    virtual void FinPartiePerdu(GameScene&) const = 0;
    virtual void CombiReport(GameScene&) const {}
};

/// The rules of each kind of scene.
const Regles& ReglesJeu();
const Regles& ReglesJeuDouble();
const Regles& ReglesJeuOnline();
const Regles& ReglesPour(scene::Mode mode);

// ---------------------------------------------------------------- helpers for the rules
/// Writes a label's text (nothing when the label does not exist).
void Ecrit(const scene::LabelPtr& label, const std::string& texte);
/// "%d : %d" of the player's then the other side's round wins.
std::string TexteScore(const GameScene& s);
/// The score line shows the round wins.
void AfficheScore(GameScene& s);
/// A new game from the start: level 1, round 1, two wins needed, a move clock of `duree`
/// seconds, cups 1..`coupes` taken off, "new game" on the game line.
void RepartDuDebut(GameScene& s, int coupes, int32_t duree);
/// The round is over and the game goes on: the round number moves on, the score line shows
/// the round wins and the next round starts in 1 s.
void ProchaineManche(GameScene& s);
/// A line completed by the side that has just moved (the second side while TourAdversaire is
/// 1): the win sound, the round counted. When that decides the game, its end is due in 2 s
/// (lost when the second side won), the game line clears, the score line shows the final
/// round wins, which then restart at 0, and the answer is true.
bool CompteMancheGagnee(GameScene& s);
/// Moves the centre label to its result place and gives it its result size.
void PlaceResultat(GameScene& s);
/// Schedules one of the scene's one-shot steps on its clock.
platform::TimerId Planifie(GameScene& s, double delai, const char* nom,
                           void (GameScene::*etape)());
/// The strength to play and report: the stored one, or easy when it is out of range.
int32_t DifficulteJouee(const GameScene& s);
/// Cup n (1..8): created at its place and added to the scene (an older node of that cup
/// leaves first).
void AfficheCoupe(GameScene& s, int n);
/// Takes cups 1..n off the scene.
void EnleveCoupes(GameScene& s, int n);
/// Test seam: while set, the CPU plays the column `choix` returns (through the same move
/// path) instead of choosing one; an empty function gives the CPU its own choice back.
void RemplaceCpu(std::function<int(const GameScene&)> choix);

/// The countdown's end in every scene: the letters go blank, the banner leaves.
void EffaceDecompte(GameScene& s);
/// Round caption for wins needed w and round n: text 37 + n, text 46 for the last round
/// the game can need, "" beyond.
std::string LegendeManche(const GameScene& s, int32_t w, int32_t n);
/// Replaces the move clock's label by a new one (position of the clock, given font and
/// size), adds it to the scene and returns it.
scene::LabelPtr NouvelleHorloge(GameScene& s, const char* police, const Coef& taille, double z,
                                const std::string& texte);

}  // namespace flow
