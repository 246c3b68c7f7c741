// First-start set-up: the file, its tables and default rows, and what happens with files
// that are incomplete, not databases, or read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/Dossier.h"

namespace {

using namespace xalvor_test;
using store::Dimensions;
using store::EtatBase;
using store::Store;
namespace fs = std::filesystem;

// Runs the SQL on the file through sqlBrut and returns its rows as strings, the form every
// expectation compares against.
std::vector<std::string> lignes(const fs::path& base, const std::string& sql) {
  return sqlBrut(base, sql);
}

// Builds the Texte creation statement: an ID key, then Texte1 to Texte135 as VARCHAR(50) each,
// separated by ", " and closed by ")" after the last; it serves both as the expected sqlite_master
// text and to build a half-made file.
std::string texteCreation() {
  std::string sql = "CREATE TABLE Texte (ID integer primary key, ";
  for (int n = 1; n <= 135; ++n) {
    sql += "Texte" + std::to_string(n) + " VARCHAR(50)" + (n < 135 ? ", " : ")");
  }
  return sql;
}

// A complete file has row 0 in Dimension, Multi and Parametre, and Texte rows 0 to 10 exactly;
// group_concat over the sorted IDs puts any missing or extra row into a single string.
void attendComplete(const fs::path& base) {
  EXPECT_EQ(lignes(base, "select count(*) from Dimension where ID = 0"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(lignes(base, "select count(*) from Multi where ID = 0"), std::vector<std::string>{"1"});
  EXPECT_EQ(lignes(base, "select count(*) from Parametre where ID = 0"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(lignes(base, "select group_concat(ID) from (select ID from Texte order by ID)"),
            std::vector<std::string>{"0,1,2,3,4,5,6,7,8,9,10"});
}

TEST(Database, FirstStartMakesTheFileAsLaidOut) {
  DossierTemporaire dossier;
  const fs::path sousDossier = dossier.chemin() / "a" / "b";  // made on demand
  Store store(sousDossier, {"fr-FR"});
  // rapports.lignes must stay empty, because a first start reports nothing.
  Rapports rapports;
  // fromView(320, 568) ends up stored as Longueur 568 and Largeur 320, the same row that
  // Dimensions{568, 320} gives in the other tests.
  auto r = store.DATABASE(Dimensions::fromView(320, 568));
  EXPECT_EQ(r.etat, EtatBase::Creee);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(rapports.lignes.empty());
  const fs::path base = sousDossier / "JeuXalvor100.db";

  // Compared with the engine's own record of each creating statement.
  EXPECT_EQ(lignes(base, "select sql from sqlite_master where type = 'table' order by name"),
            (std::vector<std::string>{
                "CREATE TABLE Dimension (ID integer primary key, Longueur INT, Largeur INT)",
                "CREATE TABLE Multi (ID integer primary key, Debut INT, Colonne INT, Flag1 INT, "
                "Rank1 INT, Score1 INT, Nom1 VARCHAR(50), Flag2 INT, Rank2 INT, Score2 INT, "
                "Nom2 VARCHAR(50))",
                "CREATE TABLE Parametre (ID integer primary key, Son INT, Jeton INT, Langage INT, "
                "Pays INT, Pion INT, Difficulte INT, Timer INT, Round INT)",
                texteCreation()}));
  attendComplete(base);
  EXPECT_EQ(lignes(base, "select ID || ',' || Longueur || ',' || Largeur from Dimension"),
            std::vector<std::string>{"0,568,320"});
  // quote() shows the type of each value: every integer column is 0, Nom1 is the empty string and
  // Nom2 is '...'.
  EXPECT_EQ(lignes(base,
                   "select quote(Debut) || quote(Colonne) || quote(Flag1) || quote(Rank1) "
                   "|| quote(Score1) || quote(Nom1) || quote(Flag2) || quote(Rank2) || "
                   "quote(Score2) || quote(Nom2) from Multi"),
            std::vector<std::string>{"00000''000'...'"});
  // For an fr-FR preference, the defaults are Son 1, Jeton 1, Langage 0, Pays 0, Pion 0,
  // Difficulte 1, Timer 1 and Round 1.
  EXPECT_EQ(lignes(base,
                   "select Son || Jeton || Langage || Pays || Pion || Difficulte || Timer "
                   "|| Round from Parametre"),
            std::vector<std::string>{"11000111"});
  // Langage is stored as an integer, not as text.
  EXPECT_EQ(lignes(base, "select typeof(Langage) from Parametre"),
            std::vector<std::string>{"integer"});
}

// Only the first preferred language decides: de-CH before fr-FR gives 1,0, not fr-FR's 0,0, and an
// empty list also gives 1,0.
TEST(Database, DefaultLanguageRowFromThePreferredLanguages) {
  struct Cas {
    std::vector<std::string> langues;
    const char* langagePays;
  };
  for (const Cas& c : std::vector<Cas>{{{"fr-FR"}, "0,0"},
                                       {{"vi"}, "6,1"},
                                       {{"en-GB"}, "6,0"},
                                       {{"pt-BR"}, "7,0"},
                                       {{"es-MX"}, "8,0"},
                                       {{"nl-NL"}, "10,0"},
                                       {{"de-CH", "fr-FR"}, "1,0"},
                                       {{}, "1,0"}}) {
    DossierTemporaire dossier;
    // The temporary Store writes its file and is then discarded; only the row it left is read.
    Store(dossier.chemin(), c.langues).DATABASE(Dimensions{568, 320});
    EXPECT_EQ(lignes(dossier.base(), "select Langage || ',' || Pays from Parametre"),
              std::vector<std::string>{c.langagePays})
        << (c.langues.empty() ? "(none)" : c.langues.front());
  }
}

// A second start over a complete file, with another language and screen size, must not write at
// all.
TEST(Database, SecondStartChangesNothing) {
  DossierTemporaire dossier;
  Store(dossier.chemin(), {"fr-FR"}).DATABASE(Dimensions{568, 320});
  store::Parametres p{0, 2, 4, 0, 0, 3, 1, 1};
  ASSERT_TRUE(Store(dossier.chemin(), {"fr-FR"}).MAJParametre(p));
  const std::string avant = contenu(dossier.base());
  // The file is stat'ed before the second start, so its modification time can be compared to the
  // nanosecond.
  struct stat s1 {};
  ::stat(dossier.base().c_str(), &s1);

  Rapports rapports;
  auto r = Store(dossier.chemin(), {"it-IT"}).DATABASE(Dimensions{1024, 768});
  EXPECT_EQ(r.etat, EtatBase::Intacte);
  EXPECT_TRUE(rapports.lignes.empty());
  EXPECT_EQ(contenu(dossier.base()), avant);
  struct stat s2 {};
  ::stat(dossier.base().c_str(), &s2);
  EXPECT_EQ(s1.st_mtim.tv_nsec, s2.st_mtim.tv_nsec);
  EXPECT_EQ(s1.st_mtim.tv_sec, s2.st_mtim.tv_sec);
  // The screen size stays the one of the first start; the settings stay the player's.
  EXPECT_EQ(Store(dossier.chemin()).Dimension(Dimensions{1, 1}), (Dimensions{568, 320}));
  EXPECT_EQ(Store(dossier.chemin(), {"it-IT"}).Parametre(), p);
  // No rollback journal is left beside the file either.
  EXPECT_FALSE(fs::exists(dossier.chemin() / "JeuXalvor100.db-journal"));
}

// Each case starts from an empty file plus some SQL; DATABASE must report Reparee, add what is
// missing and keep every row already present.
TEST(Database, HalfMadeFilesAreCompletedWithoutTouchingRows) {
  struct Cas {
    const char* nom;
    std::vector<std::string> preparation;
    std::vector<std::pair<std::string, std::string>> gardes;  // query, expected result
  };
  const std::vector<Cas> cas = {
      {"empty file", {}, {}},
      {"only the screen size",
       {"create table if not exists Dimension (ID integer primary key, Longueur INT, "
        "Largeur INT)",
        "insert into Dimension values (0, 1000, 500)"},
       {{"select Longueur || 'x' || Largeur from Dimension", "1000x500"}}},
      {"settings table without its row",
       {"create table if not exists Parametre (ID integer primary key, Son INT, Jeton INT, "
        "Langage INT, Pays INT, Pion INT, Difficulte INT, Timer INT, Round INT)"},
       {{"select Langage from Parametre", "3"}}},
      {"texts cut short, with a player-changed online record",
       {texteCreation(), "insert into Texte (ID, Texte1) values (0, 'Mon titre')",
        "insert into Texte (ID, Texte1) values (4, 'Titel')",
        "create table Multi (ID integer primary key, Debut INT, Colonne INT, Flag1 INT, "
        "Rank1 INT, Score1 INT, Nom1 VARCHAR(50), Flag2 INT, Rank2 INT, Score2 INT, "
        "Nom2 VARCHAR(50))",
        "insert into Multi values (0, 1, 7, 1, 2, 300, 'Ann', 0, 0, 0, '...')"},
       {{"select Texte1 from Texte where ID = 0", "Mon titre"},
        {"select quote(Texte2) from Texte where ID = 4", "NULL"},
        {"select Texte2 from Texte where ID = 5", "1 Giocatore"},
        {"select Score1 || Nom1 from Multi", "300Ann"}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    // The file exists but has zero bytes, which is the whole of the "empty file" case.
    ecritFichier(dossier.base(), "");
    for (const std::string& sql : c.preparation) sqlBrut(dossier.base(), sql);
    Rapports rapports;
    // The passed 640x360 does not replace the 1000x500 row already present.
    auto r = Store(dossier.chemin(), {"es"}).DATABASE(Dimensions{640, 360});
    EXPECT_EQ(r.etat, EtatBase::Reparee);
    EXPECT_TRUE(rapports.lignes.empty());
    attendComplete(dossier.base());
    for (const auto& [sql, attendu] : c.gardes) {
      EXPECT_EQ(lignes(dossier.base(), sql), std::vector<std::string>{attendu}) << sql;
    }
    // Whatever was already there stays; a third start finds the file complete.
    EXPECT_EQ(Store(dossier.chemin(), {"es"}).DATABASE(Dimensions{1, 1}).etat, EtatBase::Intacte);
  }
}

// What stands in the file's place, and what "untouched" means for it.
struct Etranger {
  // pose puts the foreign thing in place, and empreinte gives a string that must be equal before
  // and after the game looks at it.
  const char* nom;
  std::function<void(const fs::path& base, const fs::path& dossier)> pose;
  std::function<std::string(const fs::path& base, const fs::path& dossier)> empreinte;
};

// The fingerprint of a regular file is its bytes.
std::string octetsDe(const fs::path& base, const fs::path&) { return contenu(base); }

// Another program's SQLite database, reached through a link named like the game's file.
void poseBaseEtrangere(const fs::path& base, const fs::path& dossier) {
  // The real database has another name in the same folder; only the link carries the game's file
  // name.
  const fs::path autre = dossier / "autre.sqlite";
  sqlBrut(autre, "create table Clients (ID integer primary key, Nom text)");
  sqlBrut(autre, "insert into Clients values (1, 'Ada')");
  sqlBrut(autre, "create index ParNom on Clients (Nom)");
  fs::create_symlink(autre, base);
}

std::string genreDe(const fs::path& base, const fs::path&) {
  // symlink_status does not follow a link, so the fingerprint is the entry's own type number plus,
  // for a link, its target, and never reads through it.
  const auto s = fs::symlink_status(base);
  std::string g = std::to_string(static_cast<int>(s.type()));
  if (fs::is_symlink(s)) g += " -> " + fs::read_symlink(base).string();
  return g;
}

TEST(Database, AFileThatIsNotTheGamesIsNeverTouched) {
  const Etranger cas[] = {
      {"text file",
       [](const fs::path& base, const fs::path&) {
         // 4096 bytes cycling through A to Z, so the file has no SQLite header.
         std::string octets(4096, '\0');
         for (size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>('A' + i % 26);
         ecritFichier(base, octets);
       },
       octetsDe},
      {"link to another program's database", poseBaseEtrangere,
       [](const fs::path& base, const fs::path& dossier) {
         // For the link, both the link itself and the other program's database must stay
         // unchanged.
         return genreDe(base, dossier) + contenu(dossier / "autre.sqlite");
       }},
      {"FIFO", [](const fs::path& base, const fs::path&) { ASSERT_EQ(::mkfifo(base.c_str(), 0600), 0); },
       genreDe},
      {"link to /dev/zero",
       [](const fs::path& base, const fs::path&) { fs::create_symlink("/dev/zero", base); }, genreDe},
      {"folder", [](const fs::path& base, const fs::path&) { fs::create_directory(base); }, genreDe},
  };
  for (const Etranger& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    c.pose(dossier.base(), dossier.chemin());
    const std::string avant = c.empreinte(dossier.base(), dossier.chemin());

    Rapports rapports;
    Store store(dossier.chemin(), {"de-DE"});
    auto r = store.DATABASE(Dimensions{568, 320});
    // The game goes on in memory, and exactly one report line says the file was left as it is.
    EXPECT_EQ(r.etat, EtatBase::EnMemoire);
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(rapports.lignes.size(), 1u);
    EXPECT_NE(rapports.lignes[0].find("left as it is"), std::string::npos) << rapports.lignes[0];

    // The run goes on with defaults held in memory, shared by every Store of the folder.
    EXPECT_EQ(store.Parametre().Langage, 4);
    EXPECT_EQ(store.Texte(4)(9), "Leicht");
    EXPECT_EQ(store.Dimension(Dimensions{10, 5}), (Dimensions{568, 320}));
    store::Parametres p = store.Parametre();
    p.Son = 0;
    // Writes succeed in memory and are seen through new Store objects for the same folder, even
    // one made with "en", so the memory state belongs to the folder, not to one object.
    EXPECT_TRUE(store.MAJParametre(p));
    EXPECT_TRUE(Store(dossier.chemin()).MAJMultijoueurOnline2(1, 2, 3, "Eve"));
    EXPECT_EQ(Store(dossier.chemin(), {"en"}).Parametre().Son, 0);
    EXPECT_EQ(Store(dossier.chemin()).Multijoueur().Nom2, "Eve");

    // Said once, however often it is asked again.
    EXPECT_EQ(Store(dossier.chemin()).DATABASE(Dimensions{568, 320}).etat, EtatBase::EnMemoire);
    EXPECT_EQ(rapports.lignes.size(), 1u);
    EXPECT_EQ(c.empreinte(dossier.base(), dossier.chemin()), avant);
    // The folder holds only the foreign entry, plus autre.sqlite in the link case, so no database
    // was made beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()),
              c.nom == std::string("link to another program's database") ? 2 : 1);
  }
}

TEST(Database, UnusableFolderRunsInMemory) {
  DossierTemporaire dossier;
  const fs::path fichier = dossier.chemin() / "plain-file";
  ecritFichier(fichier, "x");
  Rapports rapports;
  // A regular file given as the data folder cannot hold the database, so the run stays in memory,
  // the error names the data folder and the file keeps its one byte.
  auto r = Store(fichier, {"en"}).DATABASE(Dimensions{568, 320});
  EXPECT_EQ(r.etat, EtatBase::EnMemoire);
  EXPECT_NE(r.erreur.find("data folder"), std::string::npos) << r.erreur;
  EXPECT_EQ(rapports.lignes.size(), 1u);
  EXPECT_EQ(contenu(fichier), "x");
  // The texts are still served from the defaults in memory.
  EXPECT_EQ(Store(fichier, {"en"}).Texte(1)(1), "Xalvor");
}

// Read-only cases run as an unprivileged user, where file permissions hold.
TEST(Database, ReadOnlyFiles) {
  // complet holds a full database, incomplet only the Dimension table, and vide nothing at all.
  DossierTemporaire dossier;
  const fs::path complet = dossier.chemin() / "complet";
  const fs::path incomplet = dossier.chemin() / "incomplet";
  const fs::path vide = dossier.chemin() / "vide";
  Store(complet, {"sv"}).DATABASE(Dimensions{568, 320});
  fs::create_directories(incomplet);
  sqlBrut(incomplet / store::kNomFichier,
          "create table Dimension (ID integer primary key, Longueur INT, Largeur INT)");
  fs::create_directories(vide);
  for (const fs::path& d : {complet, incomplet}) {
    // Both database files become read-only for everyone.
    fs::permissions(d / store::kNomFichier,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  for (const fs::path& d : {complet, incomplet, vide}) {
    // The folders become read and search only, so no file, journal included, can be created inside
    // them.
    fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  const std::string avant = contenu(complet / store::kNomFichier);

  // The checks return the code of the first step that fails instead of asserting, so the outcome
  // comes back as one number, 0 when every step holds.
  int resultat = sansPrivileges(dossier.chemin(), [&]() -> int {
    std::vector<std::string> lignes;
    // Reports go into lignes until the handler is cleared at the end.
    store::setRapport([&](const std::string& m) { lignes.push_back(m); });
    int faute = 0;
    Store s(complet, {"sv"});
    // A read-only complete file still opens as Intacte, and its texts can be read.
    if (s.DATABASE(Dimensions{1, 1}).etat != EtatBase::Intacte)
      faute = 1;
    else if (s.Texte(9)(53) != "Är du säker ?    ")
      faute = 2;
    store::Parametres p = s.Parametre();
    p.Son = 0;
    // Writing the settings must fail; a true result is fault 3.
    if (!faute && s.MAJParametre(p))
      faute = 3;
    else if (!faute && (p.Son != 1 || lignes.size() != 1))
      faute = 4;  // reloaded, said once

    Store h(incomplet, {"sv"});
    auto r = h.DATABASE(Dimensions{1, 1});
    // The read-only incomplete file cannot be completed: Incomplete, not ok, and a second report
    // line.
    if (!faute && (r.etat != EtatBase::Incomplete || r.ok() || lignes.size() != 2))
      faute = 5;
    else if (!faute && h.Parametre().Langage != 9)
      faute = 6;

    Store v(vide, {"sv"});
    // The read-only empty folder cannot receive a file, so the Store runs in memory, nothing
    // appears at v.chemin(), and MAJOnline succeeds against memory.
    if (!faute && v.DATABASE(Dimensions{1, 1}).etat != EtatBase::EnMemoire)
      faute = 7;
    else if (!faute && fs::exists(v.chemin()))
      faute = 8;
    else if (!faute && !v.MAJOnline())
      faute = 9;  // in memory
    store::setRapport(nullptr);
    return faute;
  });
  EXPECT_EQ(resultat, 0);
  EXPECT_EQ(contenu(complet / store::kNomFichier), avant);
  // owner_all is given back to the folders so that the temporary folder can be removed afterwards.
  for (const fs::path& d : {complet, incomplet, vide}) {
    fs::permissions(d, fs::perms::owner_all, fs::perm_options::add);
  }
}

}  // namespace
