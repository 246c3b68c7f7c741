// The settings, online-match and screen-size records: values written and read back, the
// rules for odd stored values, and failed writes.
#include <gtest/gtest.h>

#include <climits>

#include "store/Dossier.h"

namespace {

using namespace xalvor_test;
using store::Dimensions;
using store::Parametres;
using store::Store;

// ChoixLangage turns the preferred list into a language row and a country flag. fr-CA and fr-US
// map to 0 but fr-BE does not, so the rule is a fixed set of tags, not the language part;
// Vietnamese gives row 6 with pays 1, and anything else English (1, 0).
TEST(ChoixLangage, FirstPreferredLanguageExactly) {
  struct Cas {
    std::vector<std::string> langues;
    std::int32_t langage, pays;
  };
  const std::vector<Cas> cas = {
      {{"fr-FR"}, 0, 0},
      {{"fr-CA"}, 0, 0},
      {{"fr-US"}, 0, 0},
      {{"fr"}, 0, 0},
      {{"en-US"}, 1, 0},
      {{"en-AU"}, 1, 0},
      {{"en"}, 1, 0},
      {{"pt-PT"}, 2, 0},
      {{"pt"}, 2, 0},
      {{"pt-US"}, 2, 0},
      {{"es-ES"}, 3, 0},
      {{"es"}, 3, 0},
      {{"de-DE"}, 4, 0},
      {{"de"}, 4, 0},
      {{"it-IT"}, 5, 0},
      {{"it-US"}, 5, 0},
      {{"en-GB"}, 6, 0},
      {{"en-IN"}, 6, 0},
      {{"pt-BR"}, 7, 0},
      {{"es-MX"}, 8, 0},
      {{"sv-SV"}, 9, 0},
      {{"sv"}, 9, 0},
      {{"nl-NL"}, 10, 0},
      {{"nl"}, 10, 0},
      {{"vi"}, 6, 1},
      {{"vi-VI"}, 6, 1},
      {{"vi-US"}, 6, 1},
      // No prefix match, no case folding; Swedish of Sweden is not in the list.
      {{"fr-BE"}, 1, 0},
      {{"de-AT"}, 1, 0},
      {{"FR-fr"}, 1, 0},
      {{"sv-SE"}, 1, 0},
      {{"vi-VN"}, 1, 0},
      {{"zh-Hans"}, 1, 0},
      // Only the first entry counts; an empty list is English.
      {{"de-CH", "fr-FR"}, 1, 0},
      {{"fr-FR", "de"}, 0, 0},
      {{}, 1, 0},
      {{""}, 1, 0},
  };
  // The message names only the first tag, the only one that counts.
  for (const Cas& c : cas) {
    store::ChoixLangue choix = store::ChoixLangage(c.langues);
    EXPECT_EQ(choix, (store::ChoixLangue{c.langage, c.pays}))
        << (c.langues.empty() ? "(none)" : c.langues.front());
  }
}

// EntierDeTexte skips leading white space, takes an optional sign and digits up to the first other
// character, gives 0 with no digits, and clamps to 32 bits: "5000000000" reads as INT_MAX.
TEST(Records, IntegersFromStoredText) {
  const std::vector<std::pair<std::string, std::int32_t>> cas = {
      {"42", 42},
      {"  -7", -7},
      {"+3x", 3},
      {"\t\n12", 12},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"2.9", 2},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"5000000000", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(store::EntierDeTexte(texte), attendu) << texte;
}

// The sum is clamped instead of wrapping: INT_MAX - 1 plus 5 gives INT_MAX.
TEST(Records, PointsSaturateAtThe32BitLimits) {
  EXPECT_EQ(store::AjoutePoints(10, 5), 15);
  EXPECT_EQ(store::AjoutePoints(INT_MAX - 1, 5), INT_MAX);
  EXPECT_EQ(store::AjoutePoints(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(store::AjoutePoints(INT_MIN + 1, -5), INT_MIN);
  EXPECT_EQ(store::AjoutePoints(-3, 2), -1);
}

// fromView puts the larger side first and truncates fractions: 767.5 by 1024 gives {1024, 767}; a
// negative side gives an empty size.
TEST(Records, ViewSizesAndTimerSetting) {
  EXPECT_EQ(Dimensions::fromView(320, 568), (Dimensions{568, 320}));
  EXPECT_EQ(Dimensions::fromView(568, 320), (Dimensions{568, 320}));
  EXPECT_EQ(Dimensions::fromView(767.5, 1024), (Dimensions{1024, 767}));
  EXPECT_EQ(Dimensions::fromView(414.5, 736.9), (Dimensions{736, 414}));
  EXPECT_EQ(Dimensions::fromView(0, 0), (Dimensions{0, 0}));
  EXPECT_TRUE(Dimensions::fromView(-5, 10).vide());

  // Timer settings 1 to 5 give fixed durations; 0 and 6 give the second argument, 7 here.
  const std::int32_t attendu[] = {7, 60, 20, 15, 10, 5, 7};
  for (int timer = 0; timer <= 6; ++timer)
    EXPECT_EQ(store::DureeTimerPour(timer, 7), attendu[timer]);
}

// Each test gets a new folder and a freshly created file; SetUp asserts Creee so a failed creation
// ends the test before any read.
class RecordsBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.DATABASE(Dimensions{568, 320}).etat, store::EtatBase::Creee);
  }
  // Writes straight into the file, bypassing Store, to plant values Store would never write.
  void sql(const std::string& texte) { sqlBrut(dossier_.base(), texte); }
  DossierTemporaire dossier_;
  // dossier_ is declared before store_, so the folder exists when store_ is built from its path.
  Store store_{dossier_.chemin(), {"fr-FR"}};
};

TEST_F(RecordsBase, SettingsWrittenAndReadBack) {
  Parametres p = store_.Parametre();
  EXPECT_EQ(p, (Parametres{1, 1, 0, 0, 0, 1, 1, 1}));

  // On success p stays as written; a failed save below reloads it instead.
  p = Parametres{0, 2, 10, 1, 3, 4, 5, 2};
  EXPECT_TRUE(store_.MAJParametre(p));
  EXPECT_EQ(p, (Parametres{0, 2, 10, 1, 3, 4, 5, 2}));
  // Another object made later (a new scene) reads the same values.
  EXPECT_EQ(Store(dossier_.chemin(), {"en"}).Parametre(), p);
  // The column concatenation pins field order: 0,2,10,1,3,4,5,2 reads as "021013452".
  EXPECT_EQ(sqlBrut(dossier_.base(),
                    "select Son || Jeton || Langage || Pays || Pion || "
                    "Difficulte || Timer || Round from Parametre"),
            std::vector<std::string>{"021013452"});
}

// A Langage outside 0 to 10 is replaced by the reader's language choice (0 for fr-FR); a
// Difficulte of 0, 5 or -3 reads as 1, while 2 and 4 stand.
TEST_F(RecordsBase, OutOfRangeLanguageAndStrengthAreMended) {
  struct Cas {
    const char* langage;
    const char* difficulte;
    std::int32_t langageLu, difficulteLue;
  };
  const std::vector<Cas> cas = {
      {"42", "0", 0, 1},  {"-1", "5", 0, 1},    {"11", "-3", 0, 1},
      {"10", "4", 10, 4}, {"'x'", "'2'", 0, 2},  // text without digits reads as 0
  };
  for (const Cas& c : cas) {
    sql(std::string("update Parametre set Langage = ") + c.langage +
        ", Difficulte = " + c.difficulte);
    Parametres p = store_.Parametre();
    EXPECT_EQ(p.Langage, c.langageLu) << c.langage;
    EXPECT_EQ(p.Difficulte, c.difficulteLue) << c.difficulte;
  }
  // The choice follows the preferred languages of the reader.
  sql("update Parametre set Langage = 99");
  // The same out-of-range value read with "vi" becomes 6.
  EXPECT_EQ(Store(dossier_.chemin(), {"vi"}).Parametre().Langage, 6);
}

// One NULL cell takes its default silently; a missing row gives the reader's defaults (vi: Langage
// 6, Pays 1), and two reads add a single report.
TEST_F(RecordsBase, UnreadableSettingsGiveDefaultsAndSaySoOnce) {
  Rapports rapports;
  sql("update Parametre set Son = NULL, Jeton = 2");
  Parametres p = store_.Parametre();
  EXPECT_EQ(p.Son, 1);  // a NULL cell takes its default
  EXPECT_EQ(p.Jeton, 2);
  EXPECT_TRUE(rapports.lignes.empty());

  sql("delete from Parametre");
  Store vietnamien(dossier_.chemin(), {"vi"});
  EXPECT_EQ(vietnamien.Parametre(), (Parametres{1, 1, 6, 1, 0, 1, 1, 1}));
  EXPECT_EQ(vietnamien.Parametre(), (Parametres{1, 1, 6, 1, 0, 1, 1, 1}));
  EXPECT_EQ(rapports.lignes.size(), 1u);

  // Storing into the missing row is a failure, reported to the caller and on stderr.
  p = Parametres{0, 2, 3, 0, 0, 2, 1, 1};
  EXPECT_FALSE(store_.MAJParametre(p));
  // The failed save overwrote p with fr-FR defaults, as for a missing row.
  EXPECT_EQ(p, (Parametres{1, 1, 0, 0, 0, 1, 1, 1}));  // reloaded: what is stored (defaults)
  ASSERT_EQ(rapports.lignes.size(), 2u);
  EXPECT_NE(rapports.lignes[1].find("could not save the settings"), std::string::npos);
  // Said once a run, however many saves fail after it.
  sql("delete from Multi");
  // Twenty more failing saves of two kinds add no report after the first.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(store_.MAJParametre(p));
    EXPECT_FALSE(store_.MAJMultijoueurColonne(i));
  }
  EXPECT_EQ(rapports.lignes.size(), 2u);
}

TEST_F(RecordsBase, OnlineRecordKeepsNamesAndScores) {
  EXPECT_EQ(store_.Multijoueur(), store::Multi{});

  const std::string nom1 = "Zoë O'Hara";
  // Quotes and SQL text in a name come back unchanged, and later writes to Multi still succeed.
  const std::string nom2 = "Bob'); drop table Multi; --\"'";
  // Scores past 32 bits are stored whole in the file but read clamped.
  EXPECT_TRUE(store_.MAJMultijoueurOnline1(1, 12, 5'000'000'000LL, nom1));
  EXPECT_TRUE(store_.MAJMultijoueurOnline2(1, 3, -5'000'000'000LL, nom2));
  store::Multi m = store_.Multijoueur();
  EXPECT_EQ(m.Nom1, nom1);
  EXPECT_EQ(m.Nom2, nom2);
  EXPECT_EQ(m.Score1, INT_MAX);  // a 64-bit score reads as the nearest 32-bit limit
  EXPECT_EQ(m.Score2, INT_MIN);
  EXPECT_EQ(m.Rank1, 12);
  EXPECT_EQ(m.Flag2, 1);
  EXPECT_EQ(sqlBrut(dossier_.base(), "select Score1 from Multi"),
            std::vector<std::string>{"5000000000"});

  // AjoutePoints(INT_MAX, 9) stays INT_MAX.
  EXPECT_TRUE(store_.MAJMultijoueur(1, 7, store::AjoutePoints(m.Score1, 9), 40));
  EXPECT_TRUE(store_.MAJMultijoueurColonne(15));  // a received code replaces the one sent
  EXPECT_TRUE(store_.MAJMultijoueurDebut(0));
  EXPECT_TRUE(store_.MAJOnline());
  m = store_.Multijoueur();
  EXPECT_EQ(m, (store::Multi{0, 15, 1, 12, INT_MAX, nom1, 0, 0, 0, "..."}));

  // A stored name that is not UTF-8 reads as the record's default name.
  EXPECT_TRUE(store_.MAJMultijoueurOnline2(1, 3, 4, "Eve\xff"));
  // Created after the write, so only the read's report is counted.
  xalvor_test::Rapports rapports;
  EXPECT_EQ(store_.Multijoueur().Nom2, "...");
  EXPECT_EQ(store_.Multijoueur().Nom1, nom1);
  EXPECT_EQ(rapports.lignes.size(), 1u);
}

// Two failed saves give one report; the read that finds no row reports once more.
TEST_F(RecordsBase, FailedOnlineWritesAreReported) {
  Rapports rapports;
  sql("delete from Multi");
  EXPECT_FALSE(store_.MAJMultijoueurColonne(3));
  EXPECT_FALSE(store_.MAJOnline());
  EXPECT_EQ(rapports.lignes.size(), 1u);  // the first failed save of the run is said
  EXPECT_EQ(store_.Multijoueur(), store::Multi{});  // defaults, said once more
  EXPECT_EQ(rapports.lignes.size(), 2u);
}

// The stored size is returned unless its length is 0 or the row is missing, then the live view
// passed in; only the missing row is reported here.
TEST_F(RecordsBase, ScreenSizeFallsBackToTheLiveView) {
  const Dimensions vue{1024, 768};
  EXPECT_EQ(store_.Dimension(vue), (Dimensions{568, 320}));
  sql("update Dimension set Longueur = 0");
  EXPECT_EQ(store_.Dimension(vue), vue);
  sql("delete from Dimension");
  Rapports rapports;
  EXPECT_EQ(store_.Dimension(vue), vue);
  EXPECT_EQ(rapports.lignes.size(), 1u);
}

// With no file, each reader returns defaults (Langage 10 from "nl", shipped texts) and writes fail
// without creating the file; each of the five calls reports.
TEST(RecordsSansFichier, ReadersGiveDefaultsAndCreateNothing) {
  DossierTemporaire dossier;
  Rapports rapports;
  Store store(dossier.chemin(), {"nl"});
  EXPECT_EQ(store.Parametre().Langage, 10);
  EXPECT_EQ(store.Texte(10)(9), "Beginner");
  EXPECT_EQ(store.Multijoueur(), store::Multi{});
  EXPECT_EQ(store.Dimension(Dimensions{100, 50}), (Dimensions{100, 50}));
  EXPECT_FALSE(store.MAJOnline());
  EXPECT_FALSE(std::filesystem::exists(dossier.base()));
  EXPECT_EQ(rapports.lignes.size(), 5u);
}

}  // namespace
