// First-start set-up of the database file: its four tables and their default rows.
#include <cstdlib>
#include <string>
#include <system_error>

#include "store/Acces.h"
#include "store/Store.h"
#include "store/TexteData.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using sql::Connection;
using sql::Statement;

std::string creationTexte() {
  std::string sql = "create table if not exists Texte (ID integer primary key, ";
  for (int n = 1; n <= kNombreTextes; ++n) {
    sql += "Texte" + std::to_string(n) + " VARCHAR(50)";
    sql += n < kNombreTextes ? ", " : ")";
  }
  return sql;
}

std::string insertionTexte() {
  std::string sql = "insert or ignore into Texte values (?";
  for (int n = 1; n <= kNombreTextes; ++n) sql += ", ?";
  return sql + ")";
}

// Runs one statement that takes values; false with `erreur` on failure.
template <typename Bind>
bool execute(Connection& c, std::string_view sql, Bind bind, std::string& erreur) {
  Statement s(c, sql);
  bind(s);
  if (s.step() < 0) {
    erreur = c.lastError();
    return false;
  }
  return true;
}

// Creates whatever tables and default rows are missing, in one transaction. Rows that exist
// are left exactly as they are.
bool completeBase(Connection& c, Dimensions vue, ChoixLangue langue, std::string& erreur) {
  if (!c.exec("begin immediate", erreur)) return false;
  auto echec = [&] {
    std::string ignore;
    c.exec("rollback", ignore);
    return false;
  };
  const auto rien = [](Statement&) {};
  if (!c.exec("create table if not exists Dimension (ID integer primary key, Longueur INT, "
              "Largeur INT)",
              erreur) ||
      !execute(
          c, "insert or ignore into Dimension values (0, ?, ?)",
          [&](Statement& s) { s.bind(1, vue.Longueur).bind(2, vue.Largeur); }, erreur)) {
    return echec();
  }
  if (!c.exec("create table if not exists Multi (ID integer primary key, Debut INT, Colonne INT, "
              "Flag1 INT, Rank1 INT, Score1 INT, Nom1 VARCHAR(50), Flag2 INT, Rank2 INT, "
              "Score2 INT, Nom2 VARCHAR(50))",
              erreur) ||
      !execute(c, "insert or ignore into Multi values (0, 0, 0, 0, 0, 0, '', 0, 0, 0, '...')", rien,
               erreur)) {
    return echec();
  }
  if (!c.exec("create table if not exists Parametre (ID integer primary key, Son INT, Jeton INT, "
              "Langage INT, Pays INT, Pion INT, Difficulte INT, Timer INT, Round INT)",
              erreur) ||
      !execute(
          c, "insert or ignore into Parametre values (0, 1, 1, ?, ?, 0, 1, 1, 1)",
          [&](Statement& s) { s.bind(1, langue.Langage).bind(2, langue.Pays); }, erreur)) {
    return echec();
  }
  if (!c.exec(creationTexte().c_str(), erreur)) return echec();
  const std::string insertion = insertionTexte();
  for (int id = 0; id < kNombreLangages; ++id) {
    auto bind = [&](Statement& s) {
      s.bind(1, id);
      for (int n = 1; n <= kNombreTextes; ++n) s.bind(n + 1, TexteParDefaut(id, n));
    };
    if (!execute(c, insertion, bind, erreur)) return echec();
  }
  if (!c.exec("commit", erreur)) return echec();
  return true;
}

// Counts rows of a query that returns one number; -1 when the query fails.
long long compte(Connection& c, std::string_view sql, std::string& erreur) {
  Statement s(c, sql);
  if (s.step() != 1) {
    erreur = c.lastError();
    return -1;
  }
  const char* texte = s.columnText(0);
  return texte != nullptr ? std::stoll(texte) : 0;
}

enum class Examen { Complete, Manque, Etrangere, Illisible };

// Looks at an existing file without writing to it.
Examen examine(Connection& c, std::string& erreur) {
  struct Attendu {
    const char* table;
    const char* lignes;
    long long nombre;
  };
  static constexpr Attendu kAttendus[] = {
      {"Dimension", "select count(*) from Dimension where ID = 0", 1},
      {"Multi", "select count(*) from Multi where ID = 0", 1},
      {"Parametre", "select count(*) from Parametre where ID = 0", 1},
      {"Texte", "select count(*) from Texte where ID between 0 and 10", kNombreLangages},
  };
  // Reading the schema is what tells a database from any other file.
  const long long objets = compte(
      c, "select count(*) from sqlite_master where name not like 'sqlite\\_%' escape '\\'", erreur);
  if (objets < 0) return Examen::Illisible;
  // A database that holds things but none of the game's tables belongs to another program.
  const long long notres = compte(c,
                                  "select count(*) from sqlite_master where type = 'table' and "
                                  "name in ('Dimension', 'Multi', 'Parametre', 'Texte')",
                                  erreur);
  if (notres < 0) return Examen::Illisible;
  if (objets > 0 && notres == 0) return Examen::Etrangere;
  for (const Attendu& a : kAttendus) {
    Statement existe(c, "select count(*) from sqlite_master where type = 'table' and name = ?");
    existe.bind(1, std::string_view(a.table));
    if (existe.step() != 1) {
      erreur = c.lastError();
      return Examen::Illisible;
    }
    const char* n = existe.columnText(0);
    if (n == nullptr || std::string_view(n) == "0") return Examen::Manque;
    long long lignes = compte(c, a.lignes, erreur);
    if (lignes < 0) return Examen::Illisible;
    if (lignes != a.nombre) return Examen::Manque;
  }
  return Examen::Complete;
}

// A copy of a database this large is not made to look at it: the game's own is far smaller.
constexpr std::uintmax_t kTailleMaxCopie = 64u << 20;

// A hot journal (a save killed before it finished) cannot be rolled back through a read-only
// connection. The file is then looked at on a private copy of it and its journal, rolled back
// there, so that the file itself is written only once it is known to be the game's.
Examen examineCopie(const fs::path& chemin, std::string& erreur) {
  const fs::path journal = chemin.string() + "-journal";
  std::error_code ec;
  auto taille = [&ec](const fs::path& f) {
    return fs::is_regular_file(fs::symlink_status(f, ec)) ? fs::file_size(f, ec) : kTailleMaxCopie;
  };
  if (taille(chemin) >= kTailleMaxCopie || taille(journal) >= kTailleMaxCopie || ec) {
    return Examen::Illisible;
  }
  std::string modele = (fs::temp_directory_path(ec) / "xalvor-db-XXXXXX").string();
  if (ec || ::mkdtemp(modele.data()) == nullptr) return Examen::Illisible;
  const fs::path dossier = modele;
  struct Efface {
    fs::path dossier;
    ~Efface() {
      std::error_code ignore;
      fs::remove_all(dossier, ignore);
    }
  } efface{dossier};
  const fs::path copie = dossier / chemin.filename();
  if (!fs::copy_file(chemin, copie, ec) ||
      !fs::copy_file(journal, copie.string() + "-journal", ec)) {
    return Examen::Illisible;
  }
  std::string raison;
  Connection c = Connection::open(copie.string(), Connection::Mode::ReadWrite, raison);
  const Examen e = c.isOpen() ? examine(c, raison) : Examen::Illisible;
  if (e == Examen::Illisible) erreur = raison;
  return e;
}

}  // namespace

ResultatBase Store::DATABASE(Dimensions vue) {
  const std::string chemin = chemin_.string();
  const ChoixLangue langue = choixParDefaut();

  // Runs the rest of this start on an in-memory copy, leaving the file as it is.
  auto enMemoire = [&](std::string raison) {
    ResultatBase r{EtatBase::EnMemoire, std::move(raison)};
    if (detail::estEnMemoire(chemin)) return r;
    std::string erreur;
    auto memoire = std::make_shared<Connection>(
        Connection::open(":memory:", Connection::Mode::Create, erreur));
    if (memoire->isOpen() && completeBase(*memoire, vue, langue, erreur)) {
      detail::installeEnMemoire(chemin, memoire);
    }
    detail::rapporteUneFois("memoire:" + chemin,
                            r.erreur +
                                "; this run uses default settings held in memory and "
                                "saves nothing");
    return r;
  };

  if (detail::estEnMemoire(chemin)) {
    return {EtatBase::EnMemoire, "the database " + chemin + " cannot be used"};
  }

  std::error_code ec;
  fs::create_directories(dossier_, ec);
  std::error_code ecDossier;
  if (!fs::is_directory(dossier_, ecDossier)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return enMemoire("the data folder " + dossier_.string() + " cannot be used: " + ec.message());
  }

  std::string erreur;
  const bool existait = fs::exists(fs::symlink_status(chemin_, ec));
  if (!existait) {
    Connection c = Connection::open(chemin, Connection::Mode::Create, erreur);
    if (c.isOpen() && completeBase(c, vue, langue, erreur)) return {EtatBase::Creee, ""};
    c = Connection();
    fs::remove(chemin_, ec);  // only the file this call has just made
    return enMemoire("the database " + chemin + " cannot be created: " + erreur);
  }

  // The file is looked at read-only first: a file that is not the game's is never opened for
  // writing, so nothing (not even a journal's replay) can change it.
  Connection c = Connection::open(chemin, Connection::Mode::ReadOnly, erreur);
  if (!c.isOpen()) {
    return enMemoire("the database " + chemin + " cannot be opened (" + erreur +
                     "); the file is left as it is");
  }
  Examen examen = examine(c, erreur);
  const bool journalChaud = examen == Examen::Illisible && c.refusedRollback();
  if (journalChaud) {
    c = Connection();
    examen = examineCopie(chemin_, erreur);
  }
  switch (examen) {
    case Examen::Complete:
      if (!journalChaud) return {EtatBase::Intacte, ""};
      break;
    case Examen::Illisible:
      return enMemoire(chemin + " is not a usable database (" + erreur +
                       "); the file is left as it is");
    case Examen::Etrangere:
      return enMemoire(chemin + " is another program's database; the file is left as it is");
    case Examen::Manque:
      break;
  }
  // Opening the game's file for writing rolls back the interrupted save first.
  c = Connection::open(chemin, Connection::Mode::ReadWrite, erreur);
  if (c.isOpen() && completeBase(c, vue, langue, erreur)) {
    return {examen == Examen::Complete ? EtatBase::Intacte : EtatBase::Reparee, ""};
  }
  if (journalChaud) {
    return enMemoire("the interrupted save in " + chemin + " cannot be rolled back (" + erreur +
                     "); the file is left as it is");
  }
  ResultatBase r{EtatBase::Incomplete,
                 "the missing tables or rows of " + chemin + " cannot be added: " + erreur};
  detail::rapporte(r.erreur);
  return r;
}

}  // namespace store
