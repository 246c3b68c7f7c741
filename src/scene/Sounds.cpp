// The button click, the effect sounds and the reusable scene actions.

#include <numbers>

#include "platform/core/Audio.h"
#include "platform/core/Resources.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

// One row per effect action. The jeu, online and duo flags say which scene kinds get the action;
// every other kind gets null.
struct Effet {
    platform::ActionPtr GameScene::*action;
    const char* son;  ///< base name of the sound file
    bool jeu, online, duo;
};

// In the order they are built. The round-won sound is "Gagne2", the game-won one "Gagne".
constexpr Effet kEffets[] = {
    {&GameScene::SonChuteAction, "Chute", true, true, true},
    {&GameScene::SonBeep1, "Beep11", true, true, true},
    {&GameScene::SonBeep2, "Beep14", true, true, true},
    {&GameScene::SonTimer1, "Beep13", true, true, true},
    {&GameScene::SonTimer2, "Beep17", true, true, true},
    {&GameScene::SonEncore, "EncoreUneFois", false, true, false},
    {&GameScene::SonGagne, "Gagne2", true, true, true},
    {&GameScene::SonGagne2, "Gagne", true, true, false},
    {&GameScene::SonPerdu, "Perdu", true, true, false},
    {&GameScene::SonPerdu1, "Perdu1", false, true, false},
    {&GameScene::SonPerdu2, "Perdu2", false, true, false},
    {&GameScene::SonInit, "Init", true, true, true},
    {&GameScene::SonInit1, "Init1", false, true, false},
    {&GameScene::SonInit2, "Init2", false, true, false},
    {&GameScene::SonInit3, "Init3", false, true, false},
    {&GameScene::SonOnline, "Online", false, true, false},
    {&GameScene::SonRejouer, "Rejouer", false, true, false},
    {&GameScene::SonTour, "Tour", false, true, false},
    {&GameScene::SonPoint, "Point", false, true, false},
};

// Maps the scene kind to the row's flag. A mode outside the three cases gives false, so the action
// is left null.
bool DansScene(const Effet& e, Mode m) {
    switch (m) {
        case Mode::Jeu: return e.jeu;
        case Mode::JeuOnline: return e.online;
        case Mode::JeuDouble: return e.duo;
    }
    return false;
}

}  // namespace

void GameScene::InitialisationSon() {
    // Without the click's sound file the scene simply has no click.
    MusiqueBouton.reset();
    if (platform::Resources::soundPath("Bouton.mp3").empty()) return;
    auto click = std::make_shared<platform::ClickPlayer>();
    click->prepare("Bouton.mp3");
    click->setVolume(0.75);
    MusiqueBouton = std::move(click);
}

// The click plays only when the sound setting is 1 and the player was prepared.
void GameScene::SonBouton() {
    if (Son == 1 && MusiqueBouton) MusiqueBouton->play();
}

// Actions this scene kind does not use are set to null, and JoueSon then ignores them.
void GameScene::InitialisationAction() {
    for (const Effet& e : kEffets)
        this->*e.action = DansScene(e, mode_) ? platform::act::playSound(e.son, false) : nullptr;

    // Zero-duration fades and a move by the screen length, built here once so they can be reused.
    FadeOut = platform::act::fadeOut(0);
    FadeIn = platform::act::fadeIn(0);
    MoveLongueur = platform::act::moveBy(unites.LongueurF, 0, 0);
    if (mode_ != Mode::JeuOnline) return;

    // For example, with 40-point columns and 50-point rows, Deplace moves by (-28, -5) over 1.5 s,
    // and DeplaceI moves it back.
    const auto dx = static_cast<float>(0.7 * unites.UniteColonne);
    const auto dy = static_cast<float>(0.1 * unites.UniteRangee);
    Deplace = platform::act::moveBy(-dx, -dy, 1.5);
    DeplaceI = platform::act::moveBy(dx, dy, 1.5);
    Zoom = platform::act::scaleTo(0.25, 2.5);
    Zoom2 = platform::act::scaleTo(1.25, 0.5);
    ZoomI = platform::act::scaleTo(1.0, 2.5);
    // One full turn, 2π radians, over 1.5 s.
    Rotate = platform::act::rotateBy(static_cast<float>(2 * std::numbers::pi), 1.5);
    Wait = platform::act::wait(2.0);
    Wait2 = platform::act::wait(0.5);
}

// Sounds play through MaskAdversaire, so a sound asked for before that panel is built, or a null
// action, is dropped silently.
void GameScene::JoueSon(const platform::ActionPtr& son) {
    if (son && MaskAdversaire) MaskAdversaire->runAction(platform::act::sequence({son}));
}

}  // namespace scene
