#pragma once
// Internals shared by the store's files: getting a connection to a data folder's database
// (the file, or the in-memory copy that replaces an unusable file) and reporting problems.

#include <memory>
#include <string>

#include "store/Sqlite.h"

namespace store::detail {

/// A connection for one access: either owned (the file, closed at the end of the access)
/// or the shared in-memory copy of an unusable file.
class Acces {
 public:
  /// Opens the database at `chemin` for one access. On failure connexion() is null and
  /// `erreur` says why.
  Acces(const std::string& chemin, sql::Connection::Mode mode, std::string& erreur);
  sql::Connection* connexion() { return courante_; }

 private:
  std::shared_ptr<sql::Connection> memoire_;
  sql::Connection fichier_;
  sql::Connection* courante_ = nullptr;
};

/// Makes `connexion` the in-memory copy used for `chemin` for the rest of the run.
void installeEnMemoire(const std::string& chemin, std::shared_ptr<sql::Connection> connexion);

/// True when `chemin` already runs on an in-memory copy.
bool estEnMemoire(const std::string& chemin);

/// Reports one line through the sink set by setRapport().
void rapporte(const std::string& message);

/// Reports `message` only the first time `cle` is seen in this run.
void rapporteUneFois(const std::string& cle, const std::string& message);

}  // namespace store::detail
