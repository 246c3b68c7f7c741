/*
 * Reads a stored player photo into an RGBA image for a sprite. Also shortens a player's name to a
 * set number of UTF-16 units without cutting a character sequence apart.
 */
#include "scene/Photo.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <utility>

#include "photo/Photo.h"
#include "platform/system/SafeFiles.h"

namespace scene {

std::shared_ptr<platform::Image> ChargePhoto(const std::string& chemin) {
    // Only a regular file of bounded size: never a FIFO or a device standing in its place.
    const auto donnees = platform::readFile(chemin, kPhotoOctetsMax);
    // No data or empty data gives null.
    if (!donnees || donnees->empty()) return nullptr;
    std::string erreur;
    auto pixels = photo::decodePhoto(*donnees, erreur);
    // A decode failure gives null, and the error text is dropped.
    if (!pixels) return nullptr;
    auto image = std::make_shared<platform::Image>();
    image->width = static_cast<int>(pixels->width);
    image->height = static_cast<int>(pixels->height);
    image->rgba = std::move(pixels->rgba);
    return image;
}

std::string CoupeNom(const std::string& nom, int32_t unites) {
    icu::UnicodeString texte = icu::UnicodeString::fromUTF8(nom);
    // A negative length counts as 0.
    if (unites < 0) unites = 0;
    // A name of 10 units with the default 13 comes back whole, re-encoded from UTF-16.
    if (texte.length() <= unites) {
        std::string tout;
        return texte.toUTF8String(tout);
    }
    int32_t fin = unites;
    UErrorCode statut = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), statut));
    if (U_SUCCESS(statut) && graphemes) {
        graphemes->setText(texte);
        // A cut inside a grapheme moves to the next boundary. With an e at unit 12 and a combining
        // accent at unit 13, a cut at 13 becomes 14.
        if (!graphemes->isBoundary(unites)) {
            const int32_t suivante = graphemes->following(unites);
            // DONE means there is no later boundary, so the whole text is kept.
            fin = suivante == icu::BreakIterator::DONE ? texte.length() : suivante;
        }
    } else if (U16_IS_LEAD(texte.charAt(unites - 1))) {
        fin = unites + 1;  // no segmentation data: at least keep surrogate pairs whole
    }
    std::string coupe;
    texte.tempSubString(0, fin).toUTF8String(coupe);
    return coupe;
}

}  // namespace scene
