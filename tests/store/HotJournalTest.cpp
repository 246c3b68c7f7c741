// A save killed half-way leaves a hot journal beside the file: the game's own file is rolled
// back and its settings come back; another program's file stays exactly as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/Dossier.h"

namespace {

using namespace xalvor_test;
using store::Dimensions;
using store::EtatBase;
using store::Store;
namespace fs = std::filesystem;

// Copies `base` and its journal into `cible` while a second connection is half-way through a
// transaction that changes `changement` and writes enough to spill pages into the file itself:
// what a run killed between the journal's sync and its removal leaves behind.
void copieEnPleineEcriture(const fs::path& base, const std::string& changement,
                           const fs::path& cible) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(base.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "pragma cache_size = 10; begin; " + changement +
      "; create table Remplissage (x); with recursive n(i) as (select 1 union all select i + 1 "
      "from n where i < 300) insert into Remplissage select randomblob(1000) from n;";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  const fs::path journal = base.string() + "-journal";
  ASSERT_TRUE(fs::exists(journal));
  fs::create_directories(cible);
  fs::copy_file(base, cible / base.filename());
  fs::copy_file(journal, cible / journal.filename());
  sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST(HotJournal, TheGamesOwnFileIsRolledBackAndItsSettingsComeBack) {
  DossierTemporaire dossier;
  const fs::path avant = dossier.chemin() / "avant";
  const fs::path tue = dossier.chemin() / "tue";
  Store(avant, {"fr-FR"}).DATABASE(Dimensions{568, 320});
  store::Parametres p{0, 2, 4, 0, 0, 3, 1, 1};
  ASSERT_TRUE(Store(avant, {"fr-FR"}).MAJParametre(p));
  copieEnPleineEcriture(avant / store::kNomFichier, "update Parametre set Son = 1, Jeton = 9",
                        tue);
  // The half-written file already differs from the last committed one.
  ASSERT_NE(contenu(tue / store::kNomFichier), contenu(avant / store::kNomFichier));

  Rapports rapports;
  auto r = Store(tue, {"en"}).DATABASE(Dimensions{1, 1});
  EXPECT_EQ(r.etat, EtatBase::Intacte) << r.erreur;
  EXPECT_TRUE(rapports.lignes.empty());
  EXPECT_FALSE(fs::exists(tue / "JeuXalvor100.db-journal"));
  EXPECT_EQ(Store(tue, {"en"}).Parametre(), p);
  EXPECT_EQ(sqlBrut(tue / store::kNomFichier,
                    "select count(*) from sqlite_master where name = 'Remplissage'"),
            std::vector<std::string>{"0"});
  // And the file takes saves again.
  p.Son = 1;
  EXPECT_TRUE(Store(tue, {"en"}).MAJParametre(p));
  EXPECT_EQ(Store(tue, {"en"}).Parametre().Son, 1);
}

TEST(HotJournal, AnotherProgramsFileAndJournalStayAsTheyAre) {
  DossierTemporaire dossier;
  const fs::path autre = dossier.chemin() / "autre" / store::kNomFichier;
  fs::create_directories(autre.parent_path());
  sqlBrut(autre, "create table Clients (ID integer primary key, Nom text)");
  sqlBrut(autre, "insert into Clients values (1, 'Ada')");
  const fs::path tue = dossier.chemin() / "tue";
  copieEnPleineEcriture(autre, "update Clients set Nom = 'Bob'", tue);
  const fs::path base = tue / store::kNomFichier;
  const std::string fichier = contenu(base);
  const std::string journal = contenu(tue / "JeuXalvor100.db-journal");

  Rapports rapports;
  auto r = Store(tue, {"en"}).DATABASE(Dimensions{1, 1});
  EXPECT_EQ(r.etat, EtatBase::EnMemoire);
  ASSERT_EQ(rapports.lignes.size(), 1u);
  EXPECT_NE(rapports.lignes[0].find("another program's database"), std::string::npos)
      << rapports.lignes[0];
  EXPECT_EQ(contenu(base), fichier);
  EXPECT_EQ(contenu(tue / "JeuXalvor100.db-journal"), journal);
}

}  // namespace
