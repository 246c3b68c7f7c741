#pragma once
// The texts of one language, as a scene or the menu loads them.

#include <array>
#include <string>

#include "store/TexteData.h"

namespace store {

/// Texts 1..135 of one row of the text table. Only columns 1..100 and 125 are loaded;
/// the others read as "" (nothing shows them).
class Textes {
 public:
  /// The row these texts come from (0..10).
  int langage() const { return langage_; }

  /// Text number `numero` (1..135); "" for any other number or a column not loaded.
  const std::string& operator()(int numero) const;
  const std::string& texte(int numero) const { return (*this)(numero); }

  /// True for the columns a load fills: 1..100 and 125.
  static bool colonneChargee(int numero) { return (numero >= 1 && numero <= 100) || numero == 125; }

  /// Sets text `numero`; used by the loader.
  void definit(int numero, std::string texte);
  void definitLangage(int langage) { langage_ = langage; }

 private:
  int langage_ = 1;
  std::array<std::string, kNombreTextes + 1> textes_{};  // [0] unused
};

}  // namespace store
