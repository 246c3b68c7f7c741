#pragma once
// Test helpers: a temporary data folder, captured store reports, raw looks into a file.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "store/Store.h"

namespace xalvor_test {

/// A fresh folder under the system temp folder, removed with everything in it.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "xalvor-store-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path base() const { return chemin_ / store::kNomFichier; }

 private:
  std::filesystem::path chemin_;
};

/// Collects the store's reports while alive.
class Rapports {
 public:
  Rapports() {
    store::setRapport([this](const std::string& m) { lignes.push_back(m); });
  }
  ~Rapports() { store::setRapport(nullptr); }
  std::vector<std::string> lignes;
};

inline std::string contenu(const std::filesystem::path& fichier) {
  std::ifstream in(fichier, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void ecritFichier(const std::filesystem::path& fichier, const std::string& octets) {
  std::ofstream(fichier, std::ios::binary) << octets;
}

/// Runs one SQL statement on a file directly (fixtures); returns the first column of every
/// row, NULL as "<null>".
inline std::vector<std::string> sqlBrut(const std::filesystem::path& fichier,
                                        const std::string& sql) {
  std::vector<std::string> lignes;
  sqlite3* db = nullptr;
  sqlite3_open(fichier.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      lignes.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return lignes;
}

/// Runs `corps` where file permissions hold: in a child process as user "nobody" when the
/// tests run as root, else in this process. Returns what `corps` returns (0 = fine).
inline int sansPrivileges(const std::filesystem::path& dossier, const std::function<int()>& corps) {
  if (::geteuid() != 0) return corps();
  std::filesystem::permissions(dossier, std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(corps());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace xalvor_test
