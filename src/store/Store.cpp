// Readers and writers of the four records.
#include "store/Store.h"

#include "platform/system/Languages.h"
#include "platform/system/SafeFiles.h"
#include "store/Acces.h"

namespace store {
namespace {

using sql::Connection;
using sql::Statement;

// Only NULL gives `defaut`; any other text goes through EntierDeTexte, so a non-numeric cell reads
// as 0, not as the default.
std::int32_t entier(const Statement& s, int colonne, std::int32_t defaut) {
  const char* texte = s.columnText(colonne);
  return texte != nullptr ? EntierDeTexte(texte) : defaut;
}

// A text cell: NULL gives `defaut`, and so does text that is not well-formed UTF-8, which
// nothing downstream (labels, JSON) could take; such a cell's name is added to `illisibles`.
std::string texte(const Statement& s, int colonne, std::string_view defaut, std::string_view nom,
                  std::string& illisibles) {
  const char* t = s.columnText(colonne);
  if (t == nullptr) return std::string(defaut);
  if (!platform::isValidUtf8(t)) {
    // The names build up into a comma-separated list: "Nom1", then "Nom1, Nom2".
    illisibles += std::string(illisibles.empty() ? "" : ", ") + std::string(nom);
    return std::string(defaut);
  }
  return std::string(t);
}

// Says once per row which of its text cells were replaced by their built-in text.
void rapporteIllisibles(const std::string& chemin, const char* table, std::int64_t id,
                        const std::string& illisibles) {
  if (illisibles.empty()) return;
  // The key joins the file, the table and the row id, so each row's unreadable cells are reported
  // under one key per file and row.
  detail::rapporteUneFois("utf8:" + chemin + ":" + table + ":" + std::to_string(id),
                          "the text of " + illisibles + " (row " + std::to_string(id) + " of " +
                              table + " in " + chemin +
                              ") is not valid UTF-8; using the built-in text");
}

// Reads the row `id` of a "select * ... where ID = ?" query into `lis`. False, with the
// reason in `erreur`, when no row could be read.
template <typename Lis>
bool litRangee(const std::string& chemin, std::string_view sql, std::int64_t id, Lis lis,
               std::string& erreur) {
  // Each read opens its own read-only access to the file. When no connection comes back, `erreur`
  // holds whatever Acces put there.
  detail::Acces acces(chemin, Connection::Mode::ReadOnly, erreur);
  if (acces.connexion() == nullptr) return false;
  Statement s(*acces.connexion(), sql);
  // Only the first matching row is used: step() gives 1 for a row, 0 for none and -1 for an engine
  // failure.
  s.bind(1, id);
  switch (s.step()) {
    case 1:
      lis(s);
      return true;
    case 0:
      erreur = "the row is missing";
      return false;
    default:
      erreur = acces.connexion()->lastError();
      return false;
  }
}

// Runs one writing statement; a failure, or a statement that changed no row, is reported.
template <typename Bind>
bool ecrit(const std::string& chemin, std::string_view sql, Bind bind, const char* quoi) {
  std::string erreur;
  detail::Acces acces(chemin, Connection::Mode::ReadWrite, erreur);
  if (acces.connexion() != nullptr) {
    Statement s(*acces.connexion(), sql);
    bind(s);
    // A completed statement that changed no rows means the WHERE clause matched nothing (row 0 is
    // absent), which is reported as a missing row rather than as success.
    if (s.step() == 0) {
      if (acces.connexion()->changes() > 0) return true;
      erreur = "the row is missing";
    } else {
      erreur = acces.connexion()->lastError();
    }
  }
  // A file that refuses one save refuses the next ones too: said once a run, not at each save.
  detail::rapporteUneFois("ecriture:" + chemin, std::string("could not save ") + quoi + " in " +
                                                    chemin + ": " + erreur +
                                                    " (later failed saves of this run are not said)");
  return false;
}

void rapporteLecture(const std::string& chemin, const char* quoi, const std::string& erreur) {
  detail::rapporteUneFois(std::string("lecture:") + quoi + ":" + chemin,
                          std::string("cannot read ") + quoi + " from " + chemin + " (" + erreur +
                              "); using the defaults");
}

// litRangee for a record the game can do without: a row that cannot be read is reported
// (once) and the caller keeps its defaults.
template <typename Lis>
bool litOuRapporte(const std::string& chemin, std::string_view sql, std::int64_t id, Lis lis,
                   const char* quoi) {
  std::string erreur;
  if (litRangee(chemin, sql, id, lis, erreur)) return true;
  rapporteLecture(chemin, quoi, erreur);
  return false;
}

// The language imposed on this run (--lang), if any.
std::optional<std::int32_t>& langageImpose() {
  // This is a function-local static, so it is shared by every Store in the process and set up on
  // first use.
  static std::optional<std::int32_t> langage;
  return langage;
}

// The screen size imposed on this run (--size), if any.
std::optional<Dimensions>& tailleImposee() {
  static std::optional<Dimensions> dimensions;
  return dimensions;
}

}  // namespace

Store::Store(std::filesystem::path dossier)
    : dossier_(std::move(dossier)), chemin_((dossier_ / kNomFichier).lexically_normal()) {}

Store::Store(std::filesystem::path dossier, std::vector<std::string> languesPreferees)
    : dossier_(std::move(dossier)),
      chemin_((dossier_ / kNomFichier).lexically_normal()),
      langues_(std::move(languesPreferees)) {}

std::vector<std::string> Store::langues() const {
  // A language list given to the constructor takes the place of the system's preferred languages.
  return langues_ ? *langues_ : platform::preferredLanguages();
}

ChoixLangue Store::choixParDefaut() const {
  return ChoixLangage(langues());
}

void Store::imposeLangage(std::optional<std::int32_t> langage) {
  // An imposed language outside 0..kNombreLangages-1 is treated as no imposed language at all.
  if (langage && (*langage < 0 || *langage >= kNombreLangages)) langage.reset();
  langageImpose() = langage;
}

Parametres Store::Parametre() const {
  Parametres p = ParametreStocke();
  // The imposed language changes only the returned copy; the stored setting stays as it is.
  if (langageImpose()) p.Langage = *langageImpose();
  return p;
}

Parametres Store::ParametreStocke() const {
  // Langage and Pays are first set from the language choice, so they keep those values when the
  // row is missing or the cell is NULL.
  const ChoixLangue choix = choixParDefaut();
  Parametres p;
  p.Langage = choix.Langage;
  p.Pays = choix.Pays;
  auto lis = [&](const Statement& s) {
    p.Son = entier(s, 1, p.Son);
    p.Jeton = entier(s, 2, p.Jeton);
    p.Langage = entier(s, 3, p.Langage);
    p.Pays = entier(s, 4, p.Pays);
    p.Pion = entier(s, 5, p.Pion);
    p.Difficulte = entier(s, 6, p.Difficulte);
    p.Timer = entier(s, 7, p.Timer);
    p.Round = entier(s, 8, p.Round);
  };
  litOuRapporte(chemin_.string(), "select * from Parametre where ID = ?", 0, lis, "the settings");
  // A stored language out of range falls back to the language choice. A difficulty outside 1..4,
  // such as 0 read from non-numeric text, becomes 1.
  if (p.Langage < 0 || p.Langage >= kNombreLangages) p.Langage = choix.Langage;
  if (p.Difficulte < 1 || p.Difficulte > 4) p.Difficulte = 1;
  return p;
}

bool Store::MAJParametre(Parametres& p) {
  // With a language imposed, the stored language is written back unchanged, so --lang never
  // reaches the file.
  if (langageImpose()) p.Langage = ParametreStocke().Langage;
  // This UPDATE has no WHERE clause, so it rewrites every row of Parametre, not only row 0.
  bool ok = ecrit(
      chemin_.string(),
      "UPDATE Parametre set Son = ?, Jeton = ?, Langage = ?, Pays = ?, Pion = ?, "
      "Difficulte = ?, Timer = ?, Round = ?",
      [&](Statement& s) {
        s.bind(1, p.Son).bind(2, p.Jeton).bind(3, p.Langage).bind(4, p.Pays);
        s.bind(5, p.Pion).bind(6, p.Difficulte).bind(7, p.Timer).bind(8, p.Round);
      },
      "the settings");
  // `p` is reloaded from the file, which gives the caller the values as actually stored and
  // range-checked, with the imposed language on top. If the save failed, the caller gets the
  // earlier stored values.
  p = Parametre();
  return ok;
}

Textes Store::Texte(int langage) const {
  // A language outside the table's range is replaced by the default choice.
  if (langage < 0 || langage >= kNombreLangages) langage = choixParDefaut().Langage;
  Textes t;
  t.definitLangage(langage);
  std::string illisibles;
  auto lis = [&](const Statement& s) {
    for (int n = 1; n <= kNombreTextes; ++n) {
      // Only the columns that Textes marks as loaded are read; Texte<n> is column n of the row.
      if (!Textes::colonneChargee(n)) continue;
      const std::string nom = "Texte" + std::to_string(n);
      t.definit(n, texte(s, n, TexteParDefaut(langage, n), nom, illisibles));
    }
  };
  const bool lu = litOuRapporte(chemin_.string(), "select * from Texte where ID = ?", langage,
                                lis, "the texts");
  rapporteIllisibles(chemin_.string(), "Texte", langage, illisibles);
  // When the row could not be read, every loaded column gets its built-in text. When the row was
  // read, lis has already set each loaded column from its cell or from the fallback.
  if (!lu) {
    for (int n = 1; n <= kNombreTextes; ++n) {
      if (Textes::colonneChargee(n)) t.definit(n, std::string(TexteParDefaut(langage, n)));
    }
  }
  return t;
}

Multi Store::Multijoueur() const {
  Multi m;
  std::string illisibles;
  auto lis = [&](const Statement& s) {
    m.Debut = entier(s, 1, m.Debut);
    m.Colonne = entier(s, 2, m.Colonne);
    m.Flag1 = entier(s, 3, m.Flag1);
    m.Rank1 = entier(s, 4, m.Rank1);
    m.Score1 = entier(s, 5, m.Score1);
    // Nom1 defaults to empty and Nom2 to "...". A NULL or invalid-UTF-8 name keeps that default.
    m.Nom1 = texte(s, 6, m.Nom1, "Nom1", illisibles);
    m.Flag2 = entier(s, 7, m.Flag2);
    m.Rank2 = entier(s, 8, m.Rank2);
    m.Score2 = entier(s, 9, m.Score2);
    m.Nom2 = texte(s, 10, m.Nom2, "Nom2", illisibles);
  };
  litOuRapporte(chemin_.string(), "select * from Multi where ID = ?", 0, lis,
                "the online match record");
  rapporteIllisibles(chemin_.string(), "Multi", 0, illisibles);
  return m;
}

bool Store::MAJMultijoueurColonne(std::int32_t Colonne) {
  return ecrit(
      chemin_.string(), "UPDATE Multi set Colonne = ? where ID = 0",
      [&](Statement& s) { s.bind(1, Colonne); }, "the move code");
}

bool Store::MAJMultijoueurDebut(std::int32_t Debut) {
  return ecrit(
      chemin_.string(), "UPDATE Multi set Debut = ? where ID = 0",
      [&](Statement& s) { s.bind(1, Debut); }, "the starting side");
}

bool Store::MAJMultijoueur(std::int32_t Debut, std::int32_t Colonne, std::int32_t Score1,
                           std::int32_t Score2) {
  return ecrit(
      chemin_.string(),
      "UPDATE Multi set Debut = ?, Colonne = ?, Score1 = ?, Score2 = ? where ID = 0",
      [&](Statement& s) { s.bind(1, Debut).bind(2, Colonne).bind(3, Score1).bind(4, Score2); },
      "the online match record");
}

bool Store::MAJMultijoueurOnline1(std::int32_t Flag1, std::int64_t Rank1, std::int64_t Score1,
                                  std::string_view Nom1) {
  return ecrit(
      chemin_.string(), "UPDATE Multi set Flag1 = ?, Rank1 = ?, Score1 = ?, Nom1 = ? where ID = 0",
      [&](Statement& s) { s.bind(1, Flag1).bind(2, Rank1).bind(3, Score1).bind(4, Nom1); },
      "the local player's entry");
}

bool Store::MAJMultijoueurOnline2(std::int32_t Flag2, std::int64_t Rank2, std::int64_t Score2,
                                  std::string_view Nom2) {
  return ecrit(
      chemin_.string(), "UPDATE Multi set Flag2 = ?, Rank2 = ?, Score2 = ?, Nom2 = ? where ID = 0",
      [&](Statement& s) { s.bind(1, Flag2).bind(2, Rank2).bind(3, Score2).bind(4, Nom2); },
      "the opponent's entry");
}

// This resets the opponent's entry to the same values as a fresh Multi record, with the name
// "...".
bool Store::MAJOnline() {
  return ecrit(
      chemin_.string(),
      "UPDATE Multi set Flag2 = 0, Rank2 = 0, Score2 = 0, Nom2 = '...' where ID = 0",
      [](Statement&) {}, "the opponent's entry");
}

void Store::imposeDimension(std::optional<Dimensions> dimensions) {
  tailleImposee() = dimensions;
}

bool Store::dimensionImposee() { return tailleImposee().has_value(); }

Dimensions Store::Dimension(Dimensions vue) const {
  // An imposed size is returned without opening the file.
  if (tailleImposee()) return *tailleImposee();
  Dimensions d;
  auto lis = [&](const Statement& s) {
    d.Longueur = entier(s, 1, 0);
    d.Largeur = entier(s, 2, 0);
  };
  litOuRapporte(chemin_.string(), "select * from Dimension where ID = ?", 0, lis,
                "the screen size");
  // A stored size with either side 0 or less (missing row, NULL or non-numeric cells) falls back
  // to the caller's own view size.
  return d.vide() ? vue : d;
}

}  // namespace store
