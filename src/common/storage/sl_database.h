#pragma once
// SLDatabase: one open SQLite 3 connection, with the last result code and message of its own
// calls. Statements on it are SLStmt objects (sl_stmt.h), which keep the connection alive.
//
// No locking: a connection and its statements are used from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "platform/foundation/object.h"

namespace qimu {

// The outcome of a database call, numbered as SQLite numbers its primary result codes. An
// extended code (extendedErr()) keeps its primary part in the low 8 bits; Row and Done are
// a step's outcomes, not failures.
enum class SLResult : int {
  OK = 0,
  Error = 1,
  Internal = 2,
  Perm = 3,
  Abort = 4,
  Busy = 5,
  Locked = 6,
  NoMem = 7,
  ReadOnly = 8,
  Interrupt = 9,
  IOErr = 10,
  Corrupt = 11,
  NotFound = 12,
  Full = 13,
  CantOpen = 14,
  Protocol = 15,
  Empty = 16,
  Schema = 17,
  TooBig = 18,
  Constraint = 19,
  Mismatch = 20,
  Misuse = 21,
  NoLFS = 22,
  Auth = 23,
  Format = 24,
  Range = 25,
  NotADB = 26,
  Notice = 27,
  Warning = 28,
  Row = 100,
  Done = 101,
};

// What a store needs of its database file: a table, the columns it reads and writes, and
// whether the table must hold a row. A store that makes its table itself when it is missing
// (CREATE TABLE IF NOT EXISTS) asks only that a table which is there be of its shape.
struct SLRequiredTable {
  std::string_view name;  // "" asks for no table
  std::vector<std::string_view> columns;
  bool needsRows = false;
  bool madeWhenMissing = false;
};

class SLDatabase : public Object {
 public:
  // Opens (creating when missing) the database file at `path` and switches on extended result
  // codes. The object exists also when opening failed: extendedErr() tells, and its calls fail
  // with SQLite's error or misuse results.
  explicit SLDatabase(const std::string& path);
  static std::shared_ptr<SLDatabase> databaseWithPath(const std::string& path);
  // Closes the connection; a failing close is logged "Error %d while closing database.".
  ~SLDatabase() override;
  SLDatabase(const SLDatabase&) = delete;
  SLDatabase& operator=(const SLDatabase&) = delete;

  // Stores `code` and the connection's message; logs "SLDatabase: (%d) %s" when the code is
  // a failure (non-zero with a primary part of at most 99; row and done are not failures).
  void setResult(int code);

  // Runs every statement of `sql`, with no row callback; true when the result is 0.
  bool execSQL(const std::string& sql);
  // The row id of the last insert on this connection.
  int64_t lastInserted() const;

  // The last result code, extended form.
  int extendedErr() const { return extendedErr_; }
  // Its primary part (the low 8 bits).
  SLResult simpleErr() const { return static_cast<SLResult>(extendedErr_ & 0xff); }
  // The connection's last error message, as read after the last result ("" when none).
  const std::string& msg() const { return msg_; }
  // What the connection says of its latest call now ("" without a connection): a failed
  // prepare's reason, which the object records only when its caller stores the result.
  std::string connectionMessage() const;
  // Why the database file at `path` is damaged (not a database, its check finds a fault, or it
  // is not what `required` asks: the table missing, a column missing, no row); nothing for a
  // sound file, a missing one or one that cannot be opened for another reason (busy, no
  // access). Opened read-only.
  static std::optional<std::string> damageOfFile(const std::string& path, const SLRequiredTable& required = {});
  // Whether there is a connection (false only when SQLite could not allocate one; a connection
  // whose file failed to open is there, with the failure in extendedErr()).
  bool isOpen() const;

  std::string className() const override { return "SLDatabase"; }

 private:
  friend class SLStmt;
  // SQLite's connection, seen only by the wrapper's own source (sl_sqlite.h).
  struct Connection;

  int extendedErr_ = 0;
  std::unique_ptr<Connection> connection_;
  std::string msg_;
};

}  // namespace qimu
