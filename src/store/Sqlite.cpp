/*
 * RAII wrappers over the SQLite C API. Connection owns one sqlite3 handle and closes it in its
 * destructor or when a move replaces it. Statement keeps a reference to its Connection, prepares
 * the SQL in its constructor and finalizes it in its destructor, so it must not outlive that
 * Connection. A failed prepare or bind is folded into ok(), which lets step() return -1 without
 * calling the engine. Error text is always read back from the connection.
 */
#include "store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

#include "platform/system/SafeFiles.h"

namespace store::sql {

// The moved-from object is left holding null, so only one destructor closes the handle.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The handle currently held is closed before another is taken; without this step it would
    // leak.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Connection Connection::open(const std::string& path, Mode mode, std::string& error) {
  // NOMUTEX opens the connection without its own mutex, so a single connection must never be used
  // by two threads at once.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Mode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::Create:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  // A FIFO or a device in the file's place would block the opener or feed it without end.
  if (path != ":memory:" && !platform::missingOrRegularFile(path)) {
    error = "not a regular file";
    return Connection();
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The handle's message is more precise when one came back; otherwise only the generic text for
    // the result code is available.
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A failed open still hands back a handle, which must be closed once.
    sqlite3_close_v2(db);
    return Connection();
  }
  // Another copy of the game may hold the file for a moment; wait rather than fail.
  sqlite3_busy_timeout(db, 1000);
  return Connection(db);
}

bool Connection::exec(const char* sqlText, std::string& error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sqlText, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return false;
  }
  return true;
}

int Connection::changes() const {
  return sqlite3_changes(db_);
}

std::string Connection::lastError() const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : "";
}

bool Connection::refusedRollback() const {
  return db_ != nullptr && sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK;
}

Statement::Statement(Connection& connection, std::string_view sqlText) : connection_(connection) {
  if (!connection.isOpen()) return;
  // The explicit length means sqlText does not need a terminating NUL.
  if (sqlite3_prepare_v2(connection.handle(), sqlText.data(), static_cast<int>(sqlText.size()),
                         &stmt_, nullptr) != SQLITE_OK) {
    // A failed prepare may leave stmt_ null, and finalizing null does nothing. Resetting stmt_ to
    // null makes ok() false.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  // A failed bind stays recorded in bindOk_, so a chain of binds can be checked once through ok()
  // before stepping.
  if (stmt_ == nullptr || sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) bindOk_ = false;
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (stmt_ == nullptr ||
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    bindOk_ = false;
  }
  return *this;
}

int Statement::step() {
  // An unprepared statement or a failed bind gives -1 without stepping.
  if (!ok()) return -1;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return 1;
  if (rc == SQLITE_DONE) return 0;
  return -1;
}

int Statement::columnCount() const {
  return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0;
}

const char* Statement::columnText(int column) const {
  // The range check returns nullptr for an out-of-range column instead of passing a bad index to
  // the engine.
  if (stmt_ == nullptr || column < 0 || column >= sqlite3_column_count(stmt_)) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
}

std::string Statement::error() const {
  return connection_.lastError();
}

}  // namespace store::sql
