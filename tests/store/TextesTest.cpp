// The text table: what a new file stores in every row, and what a load gives back.
#include <gtest/gtest.h>

#include "store/Dossier.h"
#include "store/TexteData.h"

namespace {

using namespace xalvor_test;
using store::kNombreLangages;
using store::kNombreTextes;
using store::TexteParDefaut;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "Lätt" is 5 bytes, 4
// characters.
size_t caracteres(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Builds a new file read with en-US; cellule reads one cell raw, giving "<no row>" when the ID is
// missing so the mismatch is visible.
class TextesBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.DATABASE(store::Dimensions{568, 320}).etat, store::EtatBase::Creee);
  }
  // Column names are Texte followed by the column number.
  std::string cellule(int id, int colonne) {
    auto v = sqlBrut(dossier_.base(), "select Texte" + std::to_string(colonne) +
                                          " from Texte where ID = " + std::to_string(id));
    return v.size() == 1 ? v[0] : "<no row>";
  }
  DossierTemporaire dossier_;
  store::Store store_{dossier_.chemin(), {"en-US"}};
};

// ASSERT stops at the first bad cell rather than reporting every later one; the count of 11 shows
// no extra rows were stored.
TEST_F(TextesBase, EveryRowIsStoredAsShipped) {
  for (int id = 0; id < kNombreLangages; ++id) {
    for (int c = 1; c <= kNombreTextes; ++c) {
      ASSERT_EQ(cellule(id, c), TexteParDefaut(id, c)) << "row " << id << " column " << c;
    }
  }
  EXPECT_EQ(sqlBrut(dossier_.base(), "select count(*) from Texte"), std::vector<std::string>{"11"});
}

// Rules of the shipped table: rows 6, 7, 8 copy 1, 2, 3; every cell fits 36 characters; columns 14
// and 76 are empty; from 77 up a cell holds its own number; columns 1, 4, 5, 6, 70, 73 are the
// same in every row; a row or column out of range gives "".
TEST(TexteData, RowsColumnsAndLengths) {
  for (int c = 1; c <= kNombreTextes; ++c) {
    // The British, Brazilian and Mexican rows copy the English, Portuguese and Spanish ones.
    EXPECT_EQ(TexteParDefaut(6, c), TexteParDefaut(1, c)) << c;
    EXPECT_EQ(TexteParDefaut(7, c), TexteParDefaut(2, c)) << c;
    EXPECT_EQ(TexteParDefaut(8, c), TexteParDefaut(3, c)) << c;
    for (int id = 0; id < kNombreLangages; ++id) {
      std::string_view t = TexteParDefaut(id, c);
      EXPECT_LE(caracteres(t), 36u) << "row " << id << " column " << c << ": " << t;
      if (c == 14 || c == 76) {
        EXPECT_EQ(t, "") << id << "/" << c;
      } else if (c >= 77) {
        EXPECT_EQ(t, std::to_string(c)) << id << "/" << c;
      } else {
        EXPECT_NE(t, "") << id << "/" << c;
      }
      for (int same : {1, 4, 5, 6, 70, 73}) {
        EXPECT_EQ(TexteParDefaut(id, same), TexteParDefaut(1, same)) << id << "/" << same;
      }
    }
  }
  EXPECT_EQ(TexteParDefaut(-1, 1), "");
  EXPECT_EQ(TexteParDefaut(11, 1), "");
  EXPECT_EQ(TexteParDefaut(0, 0), "");
  EXPECT_EQ(TexteParDefaut(0, 136), "");
}

// Trailing spaces ("Repetir ", Swedish 53) and the leading space of column 67 are part of the
// shipped text and must be kept.
TEST(TexteData, CellsGivenByTheGame) {
  struct Cellule {
    int id, colonne;
    const char* texte;
  };
  const std::vector<Cellule> cellules = {
      {0, 1, "Xalvor"},
      {1, 4, "Online"},
      {9, 5, "On"},
      {2, 6, "Off"},
      {10, 70, "OK"},
      {5, 73, "Xalvor Network"},
      {1, 2, "1 Player"},
      {1, 13, "Evaluate"},
      {1, 15, "Restart"},
      {1, 20, "Winner :"},
      {1, 22, "CPU is playing ..."},
      {1, 27, "Deuce"},
      {1, 33, "Bravo ! Normal mode completed !"},
      {1, 46, "Last Round"},
      {1, 49, "Time's up ..."},
      {1, 58, "your turn"},
      {1, 59, "Part"},
      {1, 61, "you win !!"},
      {1, 64, "has win ..."},
      {1, 68, "Do YoU WaNt To PlAy ?"},
      {6, 68, "Do YoU WaNt To PlAy ?"},
      {1, 74, "Not Signed ..."},
      {1, 75, "Score"},
      {0, 68, "Voulez-vous faire une partie ?"},
      {0, 9, "Facile"},
      {0, 12, "Expert"},
      {0, 37, "Niveau"},
      {0, 38, "1ère Manche"},
      {0, 46, "Dernière Manche"},
      {2, 9, "Fácil"},
      {2, 12, "Supremo"},
      {2, 37, "Nível"},
      {2, 38, "1ª Ronda"},
      {2, 46, "Última Ronda"},
      {2, 15, "Repetir "},
      {7, 15, "Repetir "},
      {3, 11, "Difícil"},
      {3, 12, "Experto"},
      {3, 46, "Ronda final"},
      {3, 67, " está desconectado ..."},
      {8, 67, " está desconectado ..."},
      {4, 9, "Leicht"},
      {4, 11, "Schwierig"},
      {4, 37, "Ebene"},
      {4, 38, "Runde 1"},
      {4, 45, "Runde 8"},
      {4, 46, "Letzte Runde"},
      {5, 10, "Normale"},
      {5, 12, "Esperto"},
      {5, 38, "Round 1"},
      {5, 46, "Finale"},
      {9, 9, "Lätt"},
      {9, 11, "Svår"},
      {9, 12, "Experter"},
      {9, 37, "Nivå"},
      {9, 38, "Runda 1"},
      {9, 46, "Slutspel"},
      {9, 53, "Är du säker ?    "},
      {10, 9, "Beginner"},
      {10, 10, "Normaal"},
      {10, 11, "Moeilijk"},
      {10, 37, "Level"},
      {10, 38, "Ronde 1"},
      {10, 46, "Vlaatste ronde"},
      {10, 53, "Weet je 't zeker ?"},
  };
  for (const Cellule& c : cellules) {
    EXPECT_EQ(TexteParDefaut(c.id, c.colonne), c.texte)
        << "row " << c.id << " column " << c.colonne;
  }
  // Ordinal first in French, English, Portuguese and Spanish; number after the word elsewhere.
  EXPECT_EQ(TexteParDefaut(0, 40), "3ème Manche");
  EXPECT_EQ(TexteParDefaut(1, 45), "8th Round");
  EXPECT_EQ(TexteParDefaut(3, 39), "2ª Ronda");
  EXPECT_EQ(TexteParDefaut(10, 42), "Ronde 5");
}

TEST_F(TextesBase, LoadGivesTheLanguageRow) {
  // A Textes holds one language row; t(c) returns column c.
  store::Textes t = store_.Texte(10);
  EXPECT_EQ(t.langage(), 10);
  EXPECT_EQ(t(9), "Beginner");
  EXPECT_EQ(t(53), "Weet je 't zeker ?");  // apostrophe stored and read as one
  EXPECT_EQ(store_.Texte(1)(49), "Time's up ...");
  EXPECT_EQ(store_.Texte(2)(15), "Repetir ");
  EXPECT_EQ(store_.Texte(8)(67), " está desconectado ...");
  // Columns up to 100 and column 125 are loaded; the rest read as empty.
  EXPECT_EQ(t(100), "100");
  EXPECT_EQ(t(125), "125");
  EXPECT_EQ(t(101), "");
  EXPECT_EQ(t(135), "");
  EXPECT_EQ(t(14), "");
  EXPECT_EQ(t(0), "");
  EXPECT_EQ(t(136), "");
  // Rows 6, 7, 8 read the same as rows 1, 2, 3, which are langage - 5.
  for (int langage : {6, 7, 8}) {
    store::Textes copie = store_.Texte(langage);
    store::Textes source = store_.Texte(langage - 5);
    for (int c = 1; c <= kNombreTextes; ++c) EXPECT_EQ(copie(c), source(c)) << langage << "/" << c;
  }
}

// An out-of-range language becomes the en-US choice, 1.
TEST_F(TextesBase, UnreadableRowsFallBackToShippedTexts) {
  // A language outside the table takes the preferred-language choice (English here).
  EXPECT_EQ(store_.Texte(11).langage(), 1);
  EXPECT_EQ(store_.Texte(-1)(2), "1 Player");

  sqlBrut(dossier_.base(), "delete from Texte where ID = 4");
  sqlBrut(dossier_.base(), "update Texte set Texte9 = NULL, Texte10 = 'Mittel' where ID = 5");
  Rapports rapports;
  // Three reads of the deleted row fall back to shipped texts, keep the same column cut, and add
  // one report.
  EXPECT_EQ(store_.Texte(4)(11), "Schwierig");
  EXPECT_EQ(store_.Texte(4)(100), "100");
  EXPECT_EQ(store_.Texte(4)(101), "");
  EXPECT_EQ(rapports.lignes.size(), 1u);
  // A NULL cell takes the shipped text for that column, while a stored one wins.
  EXPECT_EQ(store_.Texte(5)(9), "Facile");   // a NULL cell: the shipped text
  EXPECT_EQ(store_.Texte(5)(10), "Mittel");  // a stored text is what the file says
}

}  // namespace
