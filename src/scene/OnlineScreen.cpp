// The players' pictures of the online screen: their stored photos when the game network has
// stored them and loaded their entries, else the default picture of their colour.

#include "platform/system/DataFolder.h"
#include "scene/GameScene.h"
#include "scene/Photo.h"

namespace scene {

namespace {

constexpr Coef kYPhotos{.mh = 0.5, .ur = 9.3, .s = -0.4, .c4 = 0.2};
constexpr Coef kXPhotoJoueur{.uc = 0.5, .s = 0.2};
constexpr Coef kXPhotoAdversaire{.uc = 5.5, .s = 0.2};
constexpr Coef kEchelleDefaut{.e = 0.15, .s = 0.0005, .c4 = 0.00005};
// The photo's own scale; its Echelle factor depends on the photo's width.
constexpr Coef kEchellePhoto{.c1 = 0.0005, .c2 = 0.0005, .c3 = -0.001, .c4 = -0.00002};
// When the opponent's record is reloaded during the game its picture takes scales of its
// own: one factor whatever the photo's width, and no fourth class on the default picture.
constexpr Coef kEchellePhotoRecharge{.e = 0.15, .c1 = 0.0005, .c2 = 0.0005, .c3 = -0.001,
                                     .c4 = -0.0001};
constexpr Coef kEchelleDefautRecharge{.e = 0.15, .s = 0.0005};

// How a picture is scaled: at the screen's construction, or on a reload of the record.
enum class Echelles { Construction, Recharge };


// Builds a player's picture from `fichier` in the data folder, or the default one.
SpritePtr Photo(const GameScene& s, const char* fichier, int32_t flag, int32_t& existe,
                const char* defaut, const Coef& x, Echelles echelles) {
    const bool recharge = echelles == Echelles::Recharge;
    const std::string chemin = platform::dataFile(fichier);
    existe = !chemin.empty() && platform::fileExists(chemin) ? 1 : 0;
    std::shared_ptr<platform::Image> image;
    if (existe == 1 && flag == 1) image = ChargePhoto(chemin);

    SpritePtr sprite;
    if (image) {
        const double facteur = image->width > 500 ? 0.075 : 0.15;
        sprite = platform::SpriteNode::createFromImage(image);
        sprite->setScale(recharge ? s.L(kEchellePhotoRecharge)
                                  : static_cast<float>(facteur * s.unites.Echelle +
                                                       s.L(kEchellePhoto)));
    } else {
        sprite = platform::SpriteNode::create(defaut);
        sprite->setScale(s.L(recharge ? kEchelleDefautRecharge : kEchelleDefaut));
    }
    sprite->setPosition(s.L(x), s.L(kYPhotos));
    sprite->setZPosition(0);
    sprite->setZRotation(0);
    return sprite;
}

}  // namespace

void GameScene::ConstruitPhotoJoueur() {
    if (PhotoJoueur) PhotoJoueur->removeFromParent();
    PhotoJoueur = Photo(*this, "PhotoMe.png", Flag1, PhotoMeExiste,
                        CouleurJoueur == 1 ? "PersonneJ.png" : "PersonneR.png", kXPhotoJoueur,
                        Echelles::Construction);
    PhotoJoueur->setName("PhotoJoueur");
    addChild(PhotoJoueur);
}

void GameScene::ConstruitPhotoAdversaire(bool recharge) {
    if (PhotoAdversaire) PhotoAdversaire->removeFromParent();
    PhotoAdversaire = Photo(*this, "PhotoAdversaire.png", Flag2, PhotoAdversaireExiste,
                            CouleurJoueur == 1 ? "PersonneR.png" : "PersonneJ.png",
                            kXPhotoAdversaire,
                            recharge ? Echelles::Recharge : Echelles::Construction);
    PhotoAdversaire->setName("PhotoAdversaire");
    addChild(PhotoAdversaire);
}

}  // namespace scene
