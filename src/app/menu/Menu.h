#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/MenuLayout.h"
#include "platform/core/Audio.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "store/Textes.h"

namespace app {

/// The main menu: title, the three large buttons (1 Player, 2 Players, Online), the bottom row
/// (settings, achievements, leaderboard, more games), the settings panel and the language grid.
/// It starts the game scenes through the scene registry ("Jeu", "JeuDouble", "JeuOnline") and
/// reaches the host only through named requests.
class Menu : public platform::Scene {
public:
    /// Builds a menu at the given size (the view's size).
    static std::shared_ptr<Menu> create(platform::Size size);
    explicit Menu(platform::Size size);

    std::string className() const override { return "Menu"; }
    void update(double now) override;
    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void dumpFields(platform::FieldWriter& w) const override;

    /// Text n (1..135) of the loaded language, empty when it is missing.
    std::string Texte(int n) const;
    /// The layout values in force.
    const MenuLayout& layout() const { return layout_; }

    // Screen and button state words.
    int EcranMenu = 0;
    int ReglagesOuverts = 0;
    int Joueur1Lance = 0;
    int Joueur2Lance = 0;
    int EtatOnline = 0;
    int EtatAchievement = 0;
    int EtatClassement = 0;
    int TirageDebut = 0;
    int JoueursCharges = 0;

    // Settings words, as loaded from and stored into the settings record.
    int Son = 0;
    int Jeton = 0;
    int Langage = 0;
    int Pays = 0;
    int Pion = 0;
    int Difficulte = 0;
    int Timer = 0;
    int Round = 0;
    /// Starting side of an online game, stored when the online scene is started.
    int Debut = 0;

    // Main screen nodes.
    std::shared_ptr<platform::SpriteNode> ArrierePlan;
    std::shared_ptr<platform::LabelNode> LabelTitre1;
    std::shared_ptr<platform::ShapeNode> ShapeXalvor4;
    std::shared_ptr<platform::SpriteNode> BoutonJoueur1, BoutonJoueur2, BoutonJoueurOnLine;
    std::shared_ptr<platform::SpriteNode> BoutonParametre, BoutonCouronne, BoutonClassement, BoutonJeux;
    std::shared_ptr<platform::LabelNode> LabelJoueur1, LabelJoueur2, LabelJoueurOnLine;
    std::shared_ptr<platform::SpriteNode> Joueur1, Joueur2, JoueurOnLine, ImageOnLine;
    std::shared_ptr<platform::SpriteNode> Parametrage, Couronne, Classement, JeuxPlus;

    // Settings panel nodes.
    std::shared_ptr<platform::SpriteNode> BoutonSon, ImageSon, BoutonJeton, ImageJeton;
    std::shared_ptr<platform::SpriteNode> BoutonAide, ImageAide, BoutonNiveau, ImageNiveau;
    std::shared_ptr<platform::LabelNode> LabelSon, LabelJeton, LabelAide, LabelNiveau;

    // Language grid nodes: one flag per language, indexed by its `Langage` value.
    std::array<std::shared_ptr<platform::SpriteNode>, 11> Flag;
    std::shared_ptr<platform::SpriteNode> FondChoix, BoutonFlagOK, BoutonChoix;
    std::shared_ptr<platform::LabelNode> LabelFlagOK;

    // Button drawers: each redraws its button from its state word.
    void DisplayJoueur1();
    void DisplayJoueur2();
    void DisplayOnline();
    void DisplayReglages();
    void DisplayAchievement();
    void DisplayClassement();
    void DisplayGameCenter();
    /// Removes the three large buttons, their labels and pictures.
    void EffaceMenu();
    /// Creates the labels and pictures of the three large buttons.
    void AfficheMenu();
    /// Plays the button click when `Son` is 1.
    void SonBouton();
    /// Redraws the title's capsule outline for the current language.
    void ShapeXalvor();

    // Settings panel and language grid.
    void DisplaySon();
    void DisplayJeton();
    void DisplayAide();
    void DisplayNiveau();
    void EffaceReglages();
    /// Builds the language grid (flags, backdrop, OK), without the marker.
    void AfficheLangage();
    void FinLangage();
    /// Places a new marker on the flag of `Langage`.
    void Choix();
    void FinChoix();

    // Requests coming back from the host and the game network.
    void DebutMultiplayer() { TirageDebut = 1; }
    void DebutMultiplayer2() { TirageDebut = 2; }
    void DebutMultiplayer3() { JoueursCharges = 1; }
    void OnlineCenter() { EtatOnline = 2; }
    void AchievementCenter() { EtatAchievement = 2; }
    void LeaderboardCenter() { EtatClassement = 2; }
    void Online();
    void AlerteGameCenter();

private:
    void build();
    void observeRequests();
    void PositionnementMenu();
    /// The main screen's content after the buttons (the game calls this step `Menu`).
    void MenuPrincipal();
    void InitialisationAdversaire();
    void MAJTexte();

    // Settings store access.
    void Dimension();
    void Parametre();
    void ChargeTexte();
    void MAJParametre();
    void MAJOnline();
    void MAJMultijoueur();
    void Multijoueur();

    // Touch actions.
    void handleTouch(platform::Point p);
    bool mainScreenFree() const;
    void OuvreReglages();
    void FermeReglages();
    void ToucheSon();
    void ToucheJeton();
    void ToucheNiveau();
    void ToucheLangage();
    void ToucheDrapeau(int langage);
    void ToucheOK();
    void LanceJeu(const char* sceneName, int& launchFlag, void (Menu::*redraw)());
    void DemandeOnline();
    void DemandeAchievement();
    void DemandeClassement();
    void OuvreMagasin();
    void LanceOnline(int debut);

    std::shared_ptr<platform::SpriteNode> sprite(const std::string& image, platform::Point at,
                                                 double scaleK, double z, const std::string& name);
    std::shared_ptr<platform::LabelNode> label(const std::string& font, platform::Point at,
                                               double fontSize, double z, const std::string& text,
                                               const std::string& name);
    void drawButton(std::shared_ptr<platform::SpriteNode>& node, int state, const char* released,
                    const char* pressed, platform::Point at, double scaleK, const char* name);

    MenuLayout layout_;
    store::Textes textes_;
    platform::ClickPlayer MusiqueBouton;
};

/// Registers "Menu" in the scene registry.
void registerMenuScene();

}  // namespace app
