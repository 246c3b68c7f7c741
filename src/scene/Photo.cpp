#include "scene/Photo.h"

#include <png.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>

#include "platform/system/SafeFiles.h"

namespace scene {

std::shared_ptr<platform::Image> ChargePhoto(const std::string& chemin) {
    // Only a regular file of bounded size: never a FIFO or a device standing in its place.
    const auto donnees = platform::readFile(chemin, kPhotoOctetsMax);
    if (!donnees || donnees->empty()) return nullptr;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, donnees->data(), donnees->size())) return nullptr;
    // The header is checked before any pixel memory is taken.
    if (image.width == 0 || image.height == 0 || image.width > kPhotoCoteMax ||
        image.height > kPhotoCoteMax) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto photo = std::make_shared<platform::Image>();
    photo->width = static_cast<int>(image.width);
    photo->height = static_cast<int>(image.height);
    photo->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, photo->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return photo;
}

std::string CoupeNom(const std::string& nom, int32_t unites) {
    icu::UnicodeString texte = icu::UnicodeString::fromUTF8(nom);
    if (unites < 0) unites = 0;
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
        if (!graphemes->isBoundary(unites)) {
            const int32_t suivante = graphemes->following(unites);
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
