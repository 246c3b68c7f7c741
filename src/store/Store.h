#pragma once
// The game's database "JeuXalvor100.db" in the data folder: its first-start set-up and
// the readers and writers of its four records (settings, texts, online match, screen size).
//
// A Store is a cheap value: make one wherever records are needed. Each access opens the
// file, runs one statement with its values bound, and closes it again. When the set-up finds
// a file that is not a database, the file is left alone and the rest of the run (every
// Store of that folder) works on an in-memory copy holding the default rows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ChoixLangage.h"
#include "store/Records.h"
#include "store/Textes.h"

namespace store {

/// Name of the database file in the data folder.
inline constexpr const char* kNomFichier = "JeuXalvor100.db";

/// What the first-start set-up found and did.
enum class EtatBase {
  Creee,       ///< no file: made with its four tables and default rows
  Reparee,     ///< a database lacking tables or default rows: those were added, nothing else
  Intacte,     ///< a complete database: nothing was written
  Incomplete,  ///< a database lacking tables or rows that could not be added (read-only...)
  EnMemoire,   ///< no usable file: this run keeps its records in memory only
};

/// Result of DATABASE(): the state, and for Incomplete/EnMemoire the reason (already
/// reported once on stderr).
struct ResultatBase {
  EtatBase etat = EtatBase::Intacte;
  std::string erreur;
  bool ok() const { return erreur.empty(); }
};

/// Where the store's problem reports go (one line each, no newline); the default writes
/// "xalvor: MESSAGE" on stderr. Pass nullptr to restore the default.
void setRapport(std::function<void(const std::string&)> sink);

/// Access to the database file of one data folder.
class Store {
 public:
  /// The store of `dossier`; the default language follows platform::preferredLanguages().
  explicit Store(std::filesystem::path dossier);
  /// The same with a fixed list of preferred languages (tests, the probe).
  Store(std::filesystem::path dossier, std::vector<std::string> languesPreferees);

  /// Full path of the database file.
  const std::filesystem::path& chemin() const { return chemin_; }

  /// First-start set-up, run once per start before any record is read. Creates the folder
  /// and the file with its tables and default rows when missing (`vue` is the measured view,
  /// stored as the screen size only when the row is made); adds the tables and default rows
  /// that an existing database lacks, in one transaction, without touching existing rows;
  /// rolls back the save a killed run left unfinished in the game's own file; never changes
  /// or deletes a file that is not the game's database.
  ResultatBase DATABASE(Dimensions vue);

  /// The settings row. An unreadable row or cell gives its default; a `Langage` outside
  /// 0..10 gives the preferred-language choice, a `Difficulte` outside 1..4 gives 1. While a
  /// language is imposed on the run, `Langage` is that language.
  Parametres Parametre() const;

  /// Stores `p` as the settings row, then reloads `p` from the file (so a failed store
  /// leaves `p` holding what is stored). False, with one line on stderr, when the store failed.
  /// While a language is imposed on the run, the stored language is kept.
  bool MAJParametre(Parametres& p);

  /// Imposes the text row `langage` (0..10) on every store for the rest of the run, without
  /// storing it (the --lang option once the database exists); std::nullopt, or a value
  /// outside 0..10, lifts it, so the player's own choice is stored again.
  static void imposeLangage(std::optional<std::int32_t> langage);

  /// The texts of row `langage` (a value outside 0..10 takes the preferred-language choice).
  /// A row or cell that cannot be read gives the game's built-in text.
  Textes Texte(int langage) const;

  /// The online-match record; unreadable cells give their defaults. Scores stored beyond the
  /// 32-bit range read as the nearest 32-bit limit.
  Multi Multijoueur() const;

  /// Writers of the online-match record. Each returns false, with one line on stderr,
  /// when nothing was written; callers that must go on anyway simply go on.
  /// The host's and the game network's write of a move code.
  bool MAJMultijoueurColonne(std::int32_t Colonne);
  /// The menu's write of the starting side.
  bool MAJMultijoueurDebut(std::int32_t Debut);
  /// The online scene's write of its starting side, move code and scores.
  bool MAJMultijoueur(std::int32_t Debut, std::int32_t Colonne, std::int32_t Score1,
                      std::int32_t Score2);
  /// The game network's write of the local player's leaderboard entry.
  bool MAJMultijoueurOnline1(std::int32_t Flag1, std::int64_t Rank1, std::int64_t Score1,
                             std::string_view Nom1);
  /// The game network's write of the opponent's leaderboard entry.
  bool MAJMultijoueurOnline2(std::int32_t Flag2, std::int64_t Rank2, std::int64_t Score2,
                             std::string_view Nom2);
  /// The menu's reset of the opponent's entry (0, 0, 0, "...").
  bool MAJOnline();

  /// The stored screen size; when it is missing or zero, `vue` (the live view's size).
  /// While a size is imposed on the run, that size.
  Dimensions Dimension(Dimensions vue) const;

  /// Imposes a screen size on every store for the rest of the run, without storing it (the
  /// --size option: the layout then fits the view that run shows); std::nullopt lifts it.
  static void imposeDimension(std::optional<Dimensions> dimensions);
  /// True while a screen size is imposed on the run.
  static bool dimensionImposee();

 private:
  std::vector<std::string> langues() const;
  ChoixLangue choixParDefaut() const;
  Parametres ParametreStocke() const;

  std::filesystem::path dossier_;
  std::filesystem::path chemin_;
  std::optional<std::vector<std::string>> langues_;
};

}  // namespace store
