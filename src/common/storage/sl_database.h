#pragma once
// SLDatabase: one open SQLite 3 connection, with the last result code and message of its own
// calls. Statements on it are SLStmt objects (sl_stmt.h), which keep the connection alive.
//
// No locking: a connection and its statements are used from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/object.h"

struct sqlite3;

namespace qimu {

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
  int simpleErr() const { return extendedErr_ & 0xff; }
  // The connection's last error message, as read after the last result ("" when none).
  const std::string& msg() const { return msg_; }
  // The connection handle (null only when SQLite could not allocate one).
  sqlite3* dtbs() const { return dtbs_; }

  std::string className() const override { return "SLDatabase"; }

 private:
  int extendedErr_ = 0;
  sqlite3* dtbs_ = nullptr;
  std::string msg_;
};

}  // namespace qimu
