// The scene's copies of the stored records: screen size, settings, texts, online match.

#include <string>

#include "flow/Flux.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/system/DataFolder.h"
#include "scene/GameScene.h"
#include "store/Store.h"

namespace scene {

namespace {

store::Store Base() { return store::Store(platform::dataFolder()); }

// The live scene's size as long and short side, for a missing stored size.
store::Dimensions Vue(platform::Size s) { return store::Dimensions::fromView(s.width, s.height); }

const std::string kVide;

}  // namespace

void GameScene::InitialisationDimension() {
    columnLongueur.clear();
    columnLargeur.clear();
}

void GameScene::Dimension() {
    const store::Dimensions d = Base().Dimension(Vue(size()));
    columnLongueur.push_back(std::to_string(d.Longueur));
    columnLargeur.push_back(std::to_string(d.Largeur));
}

void GameScene::CalculRelatif() {
    // Without a stored size the layout follows the scene's own size.
    store::Dimensions d = Vue(size());
    if (!columnLongueur.empty() && !columnLargeur.empty())
        d = {store::EntierDeTexte(columnLongueur.front()),
             store::EntierDeTexte(columnLargeur.front())};
    unites = Unites::Calcul(d.Longueur, d.Largeur);
    if (auto* monde = physicsWorld()) monde->setGravity(0, unites.Gravite);
}

void GameScene::InitialisationParametre() {}

void GameScene::Parametre() {
    const store::Parametres p = Base().Parametre();
    Son = p.Son;
    CouleurJoueur = p.Jeton;
    grille.CouleurJeu = p.Jeton;
    Langage = p.Langage;
    Pays = p.Pays;
    Pion = p.Pion;
    Difficulte = p.Difficulte;
    MancheGagnante = p.Round;
    Timer = p.Timer;
    DureeTimer = store::DureeTimerPour(p.Timer, DureeTimer);
}

void GameScene::InitialisationTexte() { columnTexte.clear(); }

void GameScene::Texte() {
    const store::Textes t = Base().Texte(Langage);
    columnTexte.assign(135, std::string());
    for (int n = 1; n <= 135; ++n) columnTexte[static_cast<size_t>(n - 1)] = t(n);
    for (int i = 0; i < 4; ++i) TexteQuitter[static_cast<size_t>(i)] = TexteColonne(52 + i);
    // Named after the strength the CPU actually plays, which falls back to easy.
    if (mode_ == Mode::Jeu) TexteDifficulte = TexteColonne(8 + flow::DifficulteJouee(*this));
}

const std::string& GameScene::TexteColonne(int n) const {
    if (n < 1 || static_cast<size_t>(n) > columnTexte.size()) return kVide;
    return columnTexte[static_cast<size_t>(n - 1)];
}

void GameScene::InitialisationJeuOnlinejoueur() {}

void GameScene::JeuOnlinejoueur() {
    const store::Multi m = Base().Multijoueur();
    Debut = m.Debut;
    CodeEnvoi = m.Colonne;
    Flag1 = m.Flag1;
    Rank1 = m.Rank1;
    Score1 = m.Score1;
    Nom1 = m.Nom1;
    Flag2 = m.Flag2;
    Rank2 = m.Rank2;
    Score2 = m.Score2;
    Nom2 = m.Nom2;
}

void GameScene::MAJMultijoueur() { Base().MAJMultijoueur(Debut, CodeEnvoi, Score1, Score2); }

}  // namespace scene
