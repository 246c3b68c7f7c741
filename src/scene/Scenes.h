#pragma once
// The three game scenes. Everything they share lives in GameScene; each class holds only
// what differs: its kind, its reset fields, its start values and, online, its observers
// and the abandon sent when the player quits.

#include "scene/GameScene.h"

namespace scene {

/// One player against the CPU.
class Jeu : public GameScene {
public:
    explicit Jeu(platform::Size size) : GameScene(size, Mode::Jeu) {}
    /// Also clears the CPU's per-move column flags.
    void InitialisationVariable() override;
};

/// Two players on one device.
class JeuDouble : public GameScene {
public:
    explicit JeuDouble(platform::Size size) : GameScene(size, Mode::JeuDouble) {}
    /// 30 s per move and no cups yet.
    void ValeursDepart() override;
};

/// Online against one remote player.
class JeuOnline : public GameScene {
public:
    explicit JeuOnline(platform::Size size) : GameScene(size, Mode::JeuOnline) {}
    /// Also clears the rematch, end-of-game and sound-rotation fields.
    void InitialisationVariable() override;
    /// Also zeroes the points and the online wait and end-of-game states.
    void ValeursDepart() override;

protected:
    void EnregistreObservateurs() override;
    void AvantQuitter() override;
};

/// Adds "Jeu", "JeuDouble" and "JeuOnline" to the scene registry (called by main()).
void registerGameScenes();

}  // namespace scene
