#pragma once
// A small RAII wrapper over the SQLite C API: one connection, one statement.
// Every value goes into a statement through bind(); SQL text never holds values.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store::sql {

/// An open connection, closed when destroyed.
class Connection {
 public:
  /// Open modes: an existing file for reading, an existing file for writing, or a file that
  /// is created when missing.
  enum class Mode { ReadOnly, ReadWrite, Create };

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection();

  /// Opens `path` (":memory:" for a private in-memory database). On failure the returned
  /// connection is closed and `error` says why.
  static Connection open(const std::string& path, Mode mode, std::string& error);

  /// True while the connection is open.
  bool isOpen() const { return db_ != nullptr; }

  /// Runs SQL text that takes no values (schema statements, BEGIN/COMMIT); false and
  /// `error` on failure.
  bool exec(const char* sqlText, std::string& error);

  /// Rows changed by the last INSERT/UPDATE/DELETE.
  int changes() const;

  /// The engine's message for the last failure on this connection.
  std::string lastError() const;

  /// True when the last failure was a read-only connection's refusal to roll back a hot
  /// journal (one left by a write that was killed before it finished).
  bool refusedRollback() const;

  /// The underlying handle, for Statement.
  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

/// A prepared statement, finalized when destroyed.
class Statement {
 public:
  /// Prepares `sqlText` on `connection`; check ok() afterwards.
  Statement(Connection& connection, std::string_view sqlText);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  /// True when the statement was prepared and no bind has failed.
  bool ok() const { return stmt_ != nullptr && bindOk_; }

  /// Binds parameter `index` (1-based).
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);

  /// Steps once: 1 for a row, 0 when done, -1 on failure.
  int step();

  /// Number of columns of the result.
  int columnCount() const;

  /// The column's value as UTF-8 text, or nullptr for NULL or a column that does not exist.
  const char* columnText(int column) const;

  /// The engine's message for the last failure (preparing, binding or stepping).
  std::string error() const;

 private:
  Connection& connection_;
  sqlite3_stmt* stmt_ = nullptr;
  bool bindOk_ = true;
};

}  // namespace store::sql
