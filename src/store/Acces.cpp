/*
 * Process-wide state behind one mutex maps database paths to shared in-memory connections, keeps
 * the keys already reported and holds the report sink. `Acces` uses the in-memory copy installed
 * for its path when there is one, and otherwise opens the file itself. `rapporte` copies the sink
 * under the lock and calls it after the lock is released.
 */
#include "store/Acces.h"

#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "store/Store.h"

namespace store {
namespace detail {
namespace {

struct Etat {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<sql::Connection>> enMemoire;
  std::set<std::string> dejaDit;
  std::function<void(const std::string&)> sink;
};

Etat& etat() {
  // Built on first use, so every caller shares one instance.
  static Etat e;
  return e;
}

}  // namespace

Acces::Acces(const std::string& chemin, sql::Connection::Mode mode, std::string& erreur) {
  {
    std::lock_guard lock(etat().mutex);
    auto it = etat().enMemoire.find(chemin);
    // The `shared_ptr` copy keeps the connection alive for this access even if `installeEnMemoire`
    // later replaces the map entry.
    if (it != etat().enMemoire.end()) memoire_ = it->second;
  }
  if (memoire_) {
    courante_ = memoire_.get();
    return;
  }
  fichier_ = sql::Connection::open(chemin, mode, erreur);
  // When the open fails, `courante_` stays null, which is what `connexion()` then returns.
  if (fichier_.isOpen()) courante_ = &fichier_;
}

void installeEnMemoire(const std::string& chemin, std::shared_ptr<sql::Connection> connexion) {
  std::lock_guard lock(etat().mutex);
  etat().enMemoire[chemin] = std::move(connexion);
}

bool estEnMemoire(const std::string& chemin) {
  std::lock_guard lock(etat().mutex);
  return etat().enMemoire.count(chemin) != 0;
}

void rapporte(const std::string& message) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(etat().mutex);
    sink = etat().sink;
  }
  if (sink) {
    sink(message);
  } else {
    // With no sink set, lines go to standard error with a "xalvor: " prefix.
    std::cerr << "xalvor: " << message << std::endl;
  }
}

void rapporteUneFois(const std::string& cle, const std::string& message) {
  {
    std::lock_guard lock(etat().mutex);
    // The key is recorded before the message is sent, so callers racing on one key report it once.
    if (!etat().dejaDit.insert(cle).second) return;
  }
  rapporte(message);
}

}  // namespace detail

void setRapport(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(detail::etat().mutex);
  detail::etat().sink = std::move(sink);
}

}  // namespace store
