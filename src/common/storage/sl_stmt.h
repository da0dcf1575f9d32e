#pragma once
// SLStmt: walks a text of one or more SQL statements on an SLDatabase, binds parameters by
// position or by name and reads result columns as typed values.
//
// Two cursors serve the operations without a position: the bind cursor (the 0-based position
// of the next parameter to bind) and the column cursor (the 0-based column of the next read).
// Reads through the cursor move it by one, so a row reads left to right by repeated calls; the
// name and type look-ups through the cursor do not move it. Positions are 0-based; SQLite's
// own parameter numbers are one higher.
//
// Operations taking `std::optional<Error>* error` set it to nullopt on success and to an error
// of the domain "sqlite" on failure (code: the primary result code, an SLResult; user info
// "Code": the full result code, "Message": the connection's message). A null `error` is
// allowed.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/storage/sl_database.h"
#include "platform/foundation/data.h"
#include "platform/foundation/object.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

inline constexpr const char* kSLErrorDomain = "sqlite";

// A column's type, numbered as SQLite numbers its fundamental types.
enum class SLColumnType : int { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

class SLStmt : public Object {
 public:
  // A statement object on the connection, with nothing prepared.
  explicit SLStmt(std::shared_ptr<SLDatabase> database);
  static std::shared_ptr<SLStmt> stmtWithDatabase(std::shared_ptr<SLDatabase> database);
  // Finalises the prepared statement; the connection closes when this was its last holder.
  ~SLStmt() override;
  SLStmt(const SLStmt&) = delete;
  SLStmt& operator=(const SLStmt&) = delete;

  // Closes any prepared statement, keeps `sql` as the full text and prepares its first
  // statement (the rest is left for prepareNextWithError); the bind cursor goes to 0. True when
  // a statement was produced: a text of only white space or comments answers false with no
  // error.
  bool prepareSQL(const std::string& sql, std::optional<Error>* error = nullptr);
  // Finalises the current statement and prepares the next one of the full text. False when the
  // finalisation reports a failure (the statement is gone all the same), when no statement
  // text is left (no error), or when nothing was produced. The cursors stay as they are.
  bool prepareNextWithError(std::optional<Error>* error = nullptr);
  // False when nothing is prepared; otherwise both cursors go to 0 and the statement is reset.
  bool resetWithError(std::optional<Error>* error = nullptr);
  // Finalises the statement and drops currentSQL. Always true; a failure reported by the
  // finalisation (the last step's) goes to `error` only.
  bool closeWithError(std::optional<Error>* error = nullptr);

  // Each sets the column cursor to 0 and steps. True for a row or done / only for a row /
  // (stepping until the result is not a row) when it ends with done.
  bool stepWithError(std::optional<Error>* error = nullptr);
  bool stepHasRowWithError(std::optional<Error>* error = nullptr);
  bool stepOverRowsWithError(std::optional<Error>* error = nullptr);

  int columnCount() const;
  std::vector<std::string> columnNames() const;
  // The name of column i / of the column at the cursor; nullopt when SQLite gives none.
  std::optional<std::string> columnName(int i) const;
  std::optional<std::string> columnName() const { return columnName(column_); }
  // The type of column i / at the cursor; Null also when nothing is prepared or there is no
  // such column.
  SLColumnType columnType(int i) const;
  SLColumnType columnType() const { return columnType(column_); }

  int32_t intValue(int i) const;
  int32_t intValue() { return intValue(column_++); }
  int64_t longLongValue(int i) const;
  int64_t longLongValue() { return longLongValue(column_++); }
  // UTF-8 text; nullopt for a NULL column.
  std::optional<std::string> stringValue(int i) const;
  std::optional<std::string> stringValue() { return stringValue(column_++); }
  // By the column's type: INTEGER an int64, FLOAT a double, TEXT a string, BLOB a copy of its
  // bytes, NULL an absent value.
  Value value(int i) const;
  Value value() { return value(column_++); }
  // Column name -> value() of every column whose value is not NULL.
  Dictionary allValues() const;

  // The parameter names in order, as SQLite writes them (with their prefix); "" for a
  // parameter without a name ("?").
  std::vector<std::string> bindNames() const;
  // The 0-based position of the parameter named `name` (prefix included), -1 when none.
  int findBinding(const std::string& name) const;

  // Binding at a 0-based position, or at the bind cursor (which then moves by one).
  bool bindLongLong(int64_t value, int index, std::optional<Error>* error = nullptr);
  bool bindLongLong(int64_t value, std::optional<Error>* error = nullptr);
  bool bindNullForIndex(int index, std::optional<Error>* error = nullptr);
  bool bindNullWithError(std::optional<Error>* error = nullptr);
  // The bytes as a BLOB (SQLite keeps a copy); no bytes bind an empty BLOB, not NULL.
  bool bindData(const Data& data, int index, std::optional<Error>* error = nullptr);
  bool bindData(const Data& data, std::optional<Error>* error = nullptr);
  // By the value's kind: bytes a BLOB; a number TEXT of its description (3 as "3", a truth
  // value as "1" or "0"); a text TEXT; the null value NULL. Any other kind (absent included)
  // binds nothing and gives the error of code -1 with no user info.
  bool bindValue(const Value& value, int index, std::optional<Error>* error = nullptr);
  bool bindValue(const Value& value, std::optional<Error>* error = nullptr);
  // For every key naming a parameter (findBinding), binds its value; answers the keys bound
  // without error. nullopt for a null dictionary.
  std::optional<std::set<std::string>> bindDictionary(const Dictionary* dictionary);

  // The text of the statement now prepared (from its start up to its end, the rest of the
  // full text excluded); nullopt when none.
  const std::optional<std::string>& currentSQL() const { return currentSQL_; }
  const std::string& fullSQL() const { return fullSQL_; }
  // Whether a statement is prepared.
  bool isPrepared() const;
  const std::shared_ptr<SLDatabase>& database() const { return database_; }
  // The primary result of the last SQLite call.
  SLResult errorCode() const { return static_cast<SLResult>(errorCode_); }
  int bindCursor() const { return bind_; }
  int columnCursor() const { return column_; }

  std::string className() const override { return "SLStmt"; }

 private:
  // Records a result: errorCode becomes its primary part; a primary part of 1 to 99 makes
  // the error.
  Result<void> record(int code);
  // Prepares the statement starting at thisSQL_, setting stmt_, nextSQL_ and currentSQL_.
  bool prepareAtThis(std::optional<Error>* error);
  // Finalises stmt_ (always gone afterwards); answers SQLite's result.
  int finalize();

  // SQLite's statement (defined in sl_stmt.cpp).
  struct Statement;

  int errorCode_ = 0;
  std::shared_ptr<SLDatabase> database_;
  std::unique_ptr<Statement> statement_;
  // Owned and never changed while thisSQL_ and nextSQL_ point into it.
  std::string fullSQL_;
  std::optional<std::string> currentSQL_;
  const char* nextSQL_ = nullptr;
  const char* thisSQL_ = nullptr;
  int bind_ = 0;
  int column_ = 0;
};

}  // namespace qimu
