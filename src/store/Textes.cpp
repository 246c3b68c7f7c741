/*
 * Bounds-checked reading and setting of one language's texts, numbered 1..135.
 */
#include "store/Textes.h"

namespace store {

const std::string& Textes::operator()(int numero) const {
  // One shared empty string answers every out-of-range number by reference.
  static const std::string vide;
  if (numero < 1 || numero > kNombreTextes) return vide;
  return textes_[numero];
}

void Textes::definit(int numero, std::string texte) {
  // Numbers outside 1..135 are silently ignored.
  if (numero >= 1 && numero <= kNombreTextes) textes_[numero] = std::move(texte);
}

}  // namespace store
