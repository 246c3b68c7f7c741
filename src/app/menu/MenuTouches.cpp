// The menu's touches, its per-frame update and the requests that come back to it.
#include <cstdio>

#include "app/AppConfig.h"
#include "app/menu/Menu.h"
#include "app/menu/MenuTables.h"
#include "app/Requests.h"
#include "app/network/SignInStatus.h"
#include "platform/core/Alert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/system/OpenUrl.h"
#include "store/Store.h"

namespace app {

namespace {
// Posts a named request with no payload; whatever answers it sets the state words that update
// reads.
void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
constexpr double kPorte = 2.0;  // door transition, seconds
}  // namespace

void Menu::touchesBegan(const std::vector<platform::Touch>& touches) {
    // A touch may present a game scene, which replaces this one in the view.
    auto self = shared_from_this();
    for (const auto& t : touches) handleTouch(t.location);
}

bool Menu::mainScreenFree() const {
    // Main-screen buttons answer only on the main screen and only while no game launch or online
    // request is pending.
    return EcranMenu == 0 && Joueur1Lance == 0 && Joueur2Lance == 0 && EtatOnline == 0;
}

// Every test runs in this order and sees the state words as the earlier actions left them.
void Menu::handleTouch(platform::Point p) {
    // Order matters. A touch that opens the language grid at the settings test sets EcranMenu to
    // 3, and the flag and OK tests come earlier, so the same touch cannot also pick a flag or
    // press OK.
    const MenuLayout& m = layout_;
    if (EcranMenu == 1 && m.inZone(p, 2, 9, 25, 27)) ToucheSon();
    for (const Drapeau& d : kDrapeaux) {
        // Touching the flag already chosen does nothing, not even the click.
        if (EcranMenu == 3 && Langage != d.langage && m.inZone(p, d.zoneA, d.zoneB, d.zoneC, d.zoneD))
            ToucheDrapeau(d.langage);
    }
    if (EcranMenu == 3 && m.inZone(p, 9, 13, 8, 12)) ToucheOK();
    if (EcranMenu == 1 && m.inZone(p, 13, 20, 25, 27)) ToucheLangage();
    if (EcranMenu == 1 && m.inZone(p, 2, 9, 20, 22)) ToucheJeton();
    if (EcranMenu == 1 && m.inZone(p, 13, 20, 20, 22)) ToucheNiveau();
    if (mainScreenFree() && m.inZone(p, 5, 17, 23, 29))
        LanceJeu("Jeu", Joueur1Lance, &Menu::DisplayJoueur1);
    if (mainScreenFree() && m.inZone(p, 5, 17, 16, 22))
        LanceJeu("JeuDouble", Joueur2Lance, &Menu::DisplayJoueur2);
    if (mainScreenFree() && m.inZone(p, 5, 17, 9, 15)) DemandeOnline();
    // Unlike the main buttons, this zone also works while EcranMenu is 1 or 3, so it closes the
    // settings or the language grid. After closing, EcranMenu is 0, and the zones tested
    // afterwards do not overlap this one.
    if (Joueur1Lance == 0 && Joueur2Lance == 0 && EtatOnline == 0 && m.inZone(p, 0.5, 5, 1, 8)) {
        if (ReglagesOuverts == 0)
            OuvreReglages();
        else
            FermeReglages();
    }
    if (mainScreenFree() && m.inZone(p, 6, 10.5, 1, 8)) DemandeAchievement();
    if (mainScreenFree() && m.inZone(p, 11.5, 16, 1, 8)) DemandeClassement();
    if (mainScreenFree() && m.inZone(p, 17, 22.5, 3, 6)) OuvreMagasin();
}

void Menu::OuvreReglages() {
    SonBouton();
    ReglagesOuverts = 1;
    EcranMenu = 1;
    // The main menu is cleared before the settings rows are drawn in its place.
    EffaceMenu();
    DisplayReglages();
    DisplaySon();
    DisplayJeton();
    DisplayAide();
    DisplayNiveau();
    Parametre();
}

void Menu::FermeReglages() {
    SonBouton();
    ReglagesOuverts = 0;
    EcranMenu = 0;
    EffaceReglages();
    // Closing can start from the language grid, so its flags, OK button and marker are removed as
    // well.
    FinLangage();
    FinChoix();
    DisplayJoueur1();
    DisplayJoueur2();
    DisplayOnline();
    AfficheMenu();
    DisplayReglages();
}

void Menu::ToucheSon() {
    // The click sounds on both changes: before turning it off, after turning it on.
    if (Son != 0) {
        SonBouton();
        Son = 0;
    } else {
        Son = 1;
        SonBouton();
    }
    DisplaySon();
    MAJParametre();
}

void Menu::ToucheJeton() {
    SonBouton();
    // Toggles between 1 and 2; any other stored value becomes 1.
    Jeton = Jeton == 1 ? 2 : 1;
    DisplayJeton();
    MAJParametre();
}

void Menu::ToucheNiveau() {
    SonBouton();
    // Cycles 1→2→3→4→1 (4 % 4 + 1 = 1); a value outside 1..4 is left unchanged and shows no level.
    if (Difficulte >= 1 && Difficulte <= 4) Difficulte = Difficulte % 4 + 1;
    DisplayNiveau();
    MAJParametre();
}

void Menu::ToucheLangage() {
    SonBouton();
    // With EcranMenu 3, handleTouch tests only the flags and OK (besides the settings toggle).
    EcranMenu = 3;
    EffaceReglages();
    AfficheLangage();
    Choix();
}

void Menu::ToucheDrapeau(int langage) {
    // Only the marker moves; the language is stored by OK.
    SonBouton();
    Langage = langage;
    FinChoix();
    Choix();
}

void Menu::ToucheOK() {
    SonBouton();
    store::Store::imposeLangage(std::nullopt);  // the player's choice outlasts --lang
    MAJParametre();
    // Rebuilds the settings screen with the same steps as OuvreReglages, without its click, after
    // the language is stored.
    ChargeTexte();
    MAJTexte();
    EcranMenu = 1;
    FinLangage();
    FinChoix();
    ReglagesOuverts = 1;
    EffaceMenu();
    DisplayReglages();
    DisplaySon();
    DisplayJeton();
    DisplayAide();
    DisplayNiveau();
    Parametre();
    ShapeXalvor();
}

void Menu::LanceJeu(const char* sceneName, int& launchFlag, void (Menu::*redraw)()) {
    SonBouton();
    // The flag is set and the button redrawn before the scene exists, so the button shows the
    // launch at once. If the launch fails, both are undone.
    launchFlag = 1;
    (this->*redraw)();
    auto scene = platform::SceneRegistry::create(sceneName, size());
    if (!scene || !view()) {
        // Nothing to present: give the button back rather than leave the menu stuck.
        std::fprintf(stderr, "xalvor: cannot start scene %s\n", sceneName);
        launchFlag = 0;
        (this->*redraw)();
        return;
    }
    // The doors transition lasts kPorte seconds.
    view()->presentScene(scene, platform::Transition::doorsOpen(kPorte));
}

void Menu::DemandeOnline() {
    SonBouton();
    // EtatOnline 1 blocks the main-screen buttons until Online, AlerteGameCenter, or update (on
    // value 2) puts it back to 0.
    EtatOnline = 1;
    DisplayOnline();
    post(request::RandomOnline);
    post(request::LocalPlayerAuthenticated);
}

void Menu::DemandeAchievement() {
    // State 1 lasts until something else sets it to 2; update then resets it and redraws. Unlike
    // EtatOnline, it does not block the main screen.
    EtatAchievement = 1;
    DisplayAchievement();
    SonBouton();
    post(request::ShowAchievementCenter);
}

void Menu::DemandeClassement() {
    EtatClassement = 1;
    DisplayClassement();
    SonBouton();
    post(request::ShowLeaderboardCenter);
}

void Menu::OuvreMagasin() {
    SonBouton();
    platform::openUrl(storeAddress());
}

void Menu::Online() {
    EtatOnline = 0;
    DisplayOnline();
}

void Menu::AlerteGameCenter() {
    // Reset before the view check, so the online button comes back even when there is no view to
    // show the alert.
    EtatOnline = 0;
    if (!view()) return;
    platform::Alert alert;
    alert.title = Texte(73);
    alert.message = Texte(74);
    // The network's own reason (a refused certificate, say) on a line of its own.
    if (const std::string why = notSignedInReason(Langage); !why.empty()) alert.message += "\n" + why;
    alert.buttons = {"OK"};
    view()->presentAlert(alert);
}

void Menu::LanceOnline(int debut) {
    // Both words are cleared before the scene is created, so update does not launch again on the
    // next frame, even when the scene cannot be made.
    TirageDebut = 0;
    JoueursCharges = 0;
    Debut = debut;
    MAJMultijoueur();
    auto scene = platform::SceneRegistry::create("JeuOnline", size());
    if (!scene || !view()) {
        std::fprintf(stderr, "xalvor: cannot start scene JeuOnline\n");
        return;
    }
    view()->presentScene(scene, platform::Transition::doorsOpen(kPorte));
}

void Menu::update(double) {
    // Kept alive for the same reason as in touchesBegan, since LanceOnline may replace this scene.
    auto self = shared_from_this();
    // Both words must be set. TirageDebut 1 starts with debut 0 and TirageDebut 2 with debut 1;
    // any other value waits.
    if (TirageDebut == 1 && JoueursCharges == 1) LanceOnline(0);
    if (TirageDebut == 2 && JoueursCharges == 1) LanceOnline(1);
    if (EtatClassement == 2) {
        EtatClassement = 0;
        DisplayClassement();
    }
    if (EtatAchievement == 2) {
        EtatAchievement = 0;
        DisplayAchievement();
    }
    if (EtatOnline == 2) {
        EtatOnline = 0;
        DisplayOnline();
    }
}

}  // namespace app
