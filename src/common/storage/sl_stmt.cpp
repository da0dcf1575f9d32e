/*
 * Walks a text of SQL statements one at a time, binding parameters and reading rows through
 * SQLite. prepareSQL stores the text and prepares its first statement; prepareNextWithError
 * continues from where SQLite stopped parsing. Results of preparing, stepping, resetting and
 * binding go through record, which keeps the primary code and builds the caller's error. Without a
 * prepared statement, steps and binds give SQLITE_MISUSE and reads give zero, null or empty
 * values, so SQLite is not called on a null handle. The usual order is prepare, bind, step, read,
 * then reset before binding again.
 */
#include "common/storage/sl_stmt.h"

#include <utility>

#include "common/storage/sl_sqlite.h"

namespace qimu {

namespace {

void clearError(std::optional<Error>* error) {
  reportError(Result<void>(), error);
}

static_assert(static_cast<int>(SLColumnType::Integer) == SQLITE_INTEGER);
static_assert(static_cast<int>(SLColumnType::Float) == SQLITE_FLOAT);
static_assert(static_cast<int>(SLColumnType::Text) == SQLITE_TEXT);
static_assert(static_cast<int>(SLColumnType::Blob) == SQLITE_BLOB);
static_assert(static_cast<int>(SLColumnType::Null) == SQLITE_NULL);

}  // namespace

struct SLStmt::Statement {
  sqlite3_stmt* handle = nullptr;
};

SLStmt::SLStmt(std::shared_ptr<SLDatabase> database)
    : database_(std::move(database)), statement_(std::make_unique<Statement>()) {}

std::shared_ptr<SLStmt> SLStmt::stmtWithDatabase(std::shared_ptr<SLDatabase> database) {
  return std::make_shared<SLStmt>(std::move(database));
}

// The body runs before the members are destroyed, so the statement is finalised before the shared
// connection is let go. The other way round, SQLite would refuse to close it.
SLStmt::~SLStmt() {
  finalize();
}

// Code 2067 leaves errorCode at 19 and makes an error of code 19 whose "Code" entry is 2067; 0,
// 100 and 101 make none. The result stays in this object: the SLDatabase's own extendedErr and msg
// do not change.
Result<void> SLStmt::record(int code) {
  errorCode_ = code & 0xff;
  if (errorCode_ < 1 || errorCode_ > 99) return {};
  sqlite3* db = database_ ? database_->connection_->handle : nullptr;
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  Dictionary info;
  info.set("Code", Value(static_cast<int32_t>(code)));
  info.set("Message", Value(std::string(message ? message : "")));
  return Error(kSLErrorDomain, errorCode_, std::move(info));
}

bool SLStmt::isPrepared() const { return statement_->handle != nullptr; }

int SLStmt::finalize() {
  if (!statement_->handle) return SQLITE_OK;
  // sqlite3_finalize destroys the statement even when it reports the failure of the last
  // step, so the handle is dropped whatever it answers.
  const int rc = sqlite3_finalize(statement_->handle);
  statement_->handle = nullptr;
  return rc;
}

bool SLStmt::prepareAtThis(std::optional<Error>* error) {
  sqlite3* db = database_ ? database_->connection_->handle : nullptr;
  if (!db) {
    nextSQL_ = nullptr;
    currentSQL_.reset();
    return reportError(record(SQLITE_MISUSE), error);
  }
  const char* end = fullSQL_.c_str() + fullSQL_.size();
  const char* tail = nullptr;
  // The byte count includes the terminator, which lets SQLite skip copying the text.
  const int rc =
      sqlite3_prepare_v2(db, thisSQL_, static_cast<int>(end - thisSQL_) + 1, &statement_->handle, &tail);
  // The tail is where the next statement starts. For "BEGIN; COMMIT" it lies just after the
  // semicolon, so currentSQL becomes "BEGIN;" and " COMMIT" is left for the next call.
  nextSQL_ = (tail && tail >= thisSQL_ && tail <= end) ? tail : end;
  currentSQL_ = std::string(thisSQL_, nextSQL_);
  const bool ok = reportError(record(rc), error);
  // White space or a comment alone prepares without error but gives no handle, hence the second
  // test.
  return ok && statement_->handle != nullptr;
}

bool SLStmt::prepareSQL(const std::string& sql, std::optional<Error>* error) {
  // The old statement's last failure is dropped here on purpose of starting afresh: only the new
  // statement's result reaches `error`.
  finalize();
  fullSQL_ = sql;
  // Assigning the text may move its buffer, so both pointers into it are set again before anything
  // reads them.
  thisSQL_ = fullSQL_.c_str();
  nextSQL_ = nullptr;
  bind_ = 0;
  return prepareAtThis(error);
}

bool SLStmt::prepareNextWithError(std::optional<Error>* error) {
  // On a failure nextSQL_ has not moved and the handle is gone, so calling again goes on to the
  // next statement.
  if (statement_->handle && !reportError(record(finalize()), error)) return false;
  // Only a truly empty rest ends here. After "BEGIN; " a blank is left, which prepareAtThis turns
  // into false without an error.
  if (!nextSQL_ || *nextSQL_ == '\0') {
    clearError(error);
    return false;
  }
  thisSQL_ = nextSQL_;
  return prepareAtThis(error);
}

bool SLStmt::resetWithError(std::optional<Error>* error) {
  if (!statement_->handle) {
    clearError(error);
    return false;
  }
  bind_ = 0;
  column_ = 0;
  // sqlite3_reset repeats the failure of the last step, so false here does not mean the statement
  // was left unreset. Bound values survive a reset until they are bound anew.
  return reportError(record(sqlite3_reset(statement_->handle)), error);
}

bool SLStmt::closeWithError(std::optional<Error>* error) {
  reportError(record(finalize()), error);
  // fullSQL_ and nextSQL_ are kept, so prepareNextWithError can still continue with the rest of
  // the text after a close.
  currentSQL_.reset();
  return true;
}

bool SLStmt::stepWithError(std::optional<Error>* error) {
  column_ = 0;
  const int rc = statement_->handle ? sqlite3_step(statement_->handle) : SQLITE_MISUSE;
  reportError(record(rc), error);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// False covers both the end of the rows and a failure; `error` or errorCode tells them apart.
bool SLStmt::stepHasRowWithError(std::optional<Error>* error) {
  column_ = 0;
  const int rc = statement_->handle ? sqlite3_step(statement_->handle) : SQLITE_MISUSE;
  reportError(record(rc), error);
  return rc == SQLITE_ROW;
}

// Runs a statement to its end and discards its rows, for statements whose effect matters and not
// their output.
bool SLStmt::stepOverRowsWithError(std::optional<Error>* error) {
  column_ = 0;
  int rc = SQLITE_MISUSE;
  if (statement_->handle) {
    do {
      rc = sqlite3_step(statement_->handle);
    } while (rc == SQLITE_ROW);
  }
  reportError(record(rc), error);
  return rc == SQLITE_DONE;
}

// The count comes from the prepared statement, so column names can be read before the first step.
int SLStmt::columnCount() const {
  return statement_->handle ? sqlite3_column_count(statement_->handle) : 0;
}

std::vector<std::string> SLStmt::columnNames() const {
  std::vector<std::string> names;
  const int n = columnCount();
  for (int i = 0; i < n; ++i) names.push_back(columnName(i).value_or(std::string()));
  return names;
}

std::optional<std::string> SLStmt::columnName(int i) const {
  if (!statement_->handle || i < 0 || i >= columnCount()) return std::nullopt;
  const char* name = sqlite3_column_name(statement_->handle, i);
  if (!name) return std::nullopt;
  return std::string(name);
}

SLColumnType SLStmt::columnType(int i) const {
  if (!statement_->handle || i < 0 || i >= columnCount()) return SLColumnType::Null;
  return static_cast<SLColumnType>(sqlite3_column_type(statement_->handle, i));
}

int32_t SLStmt::intValue(int i) const {
  if (!statement_->handle || i < 0 || i >= columnCount()) return 0;
  // SQLite converts other types, with NULL read as 0, and keeps just the low 32 bits of a larger
  // integer: 4294967297 reads as 1. longLongValue gives the full number.
  return sqlite3_column_int(statement_->handle, i);
}

int64_t SLStmt::longLongValue(int i) const {
  if (!statement_->handle || i < 0 || i >= columnCount()) return 0;
  return sqlite3_column_int64(statement_->handle, i);
}

std::optional<std::string> SLStmt::stringValue(int i) const {
  // The type is asked before the text, because reading a value as text may convert it. This test
  // also covers a missing statement and a column out of range.
  if (columnType(i) == SLColumnType::Null) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(statement_->handle, i);
  // The length is asked after the text, so it counts the UTF-8 bytes of the converted value, and
  // zero bytes inside the text are kept.
  const int bytes = sqlite3_column_bytes(statement_->handle, i);
  if (!text) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

Value SLStmt::value(int i) const {
  switch (columnType(i)) {
    case SLColumnType::Integer:
      return Value(static_cast<int64_t>(sqlite3_column_int64(statement_->handle, i)));
    case SLColumnType::Float:
      return Value(sqlite3_column_double(statement_->handle, i));
    case SLColumnType::Text: {
      std::optional<std::string> text = stringValue(i);
      return text ? Value(std::move(*text)) : Value();
    }
    case SLColumnType::Blob: {
      const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_->handle, i));
      const int size = sqlite3_column_bytes(statement_->handle, i);
      // SQLite gives a null pointer for an empty BLOB; it becomes empty data here, distinct from
      // the absent value of a NULL column.
      if (!bytes || size <= 0) return Value(Data());
      return Value(Data(bytes, bytes + size));
    }
    case SLColumnType::Null:
      break;
  }
  return Value();
}

Dictionary SLStmt::allValues() const {
  Dictionary row;
  const int n = columnCount();
  for (int i = 0; i < n; ++i) {
    Value v = value(i);
    if (v.isAbsent()) continue;
    row.set(columnName(i).value_or(std::string()), std::move(v));
  }
  return row;
}

std::vector<std::string> SLStmt::bindNames() const {
  std::vector<std::string> names;
  if (!statement_->handle) return names;
  const int n = sqlite3_bind_parameter_count(statement_->handle);
  // SQLite numbers parameters from 1 and counts up to the highest number used: "?3" alone gives
  // "", "" and "?3".
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(statement_->handle, i);
    names.emplace_back(name ? name : "");
  }
  return names;
}

int SLStmt::findBinding(const std::string& name) const {
  if (!statement_->handle) return -1;
  // SQLite answers 0 for an unknown name, which becomes -1; its parameter 2 becomes position 1.
  return sqlite3_bind_parameter_index(statement_->handle, name.c_str()) - 1;
}

// A position outside the statement's parameters gives SQLITE_RANGE. A statement that has been
// stepped must be reset first, or SQLite refuses the binding with SQLITE_MISUSE.
bool SLStmt::bindLongLong(int64_t value, int index, std::optional<Error>* error) {
  const int rc = statement_->handle ? sqlite3_bind_int64(statement_->handle, index + 1, value) : SQLITE_MISUSE;
  return reportError(record(rc), error);
}

bool SLStmt::bindLongLong(int64_t value, std::optional<Error>* error) {
  // The cursor moves even when the binding fails, so later values keep their places.
  return bindLongLong(value, bind_++, error);
}

bool SLStmt::bindNullForIndex(int index, std::optional<Error>* error) {
  const int rc = statement_->handle ? sqlite3_bind_null(statement_->handle, index + 1) : SQLITE_MISUSE;
  return reportError(record(rc), error);
}

bool SLStmt::bindNullWithError(std::optional<Error>* error) {
  return bindNullForIndex(bind_++, error);
}

bool SLStmt::bindData(const Data& data, int index, std::optional<Error>* error) {
  int rc = SQLITE_MISUSE;
  if (statement_->handle) {
    // A null pointer would bind NULL; empty bytes are an empty BLOB.
    rc = data.empty()
             ? sqlite3_bind_zeroblob(statement_->handle, index + 1, 0)
             : sqlite3_bind_blob64(statement_->handle, index + 1, data.data(), data.size(), SQLITE_TRANSIENT);
  }
  return reportError(record(rc), error);
}

bool SLStmt::bindData(const Data& data, std::optional<Error>* error) {
  return bindData(data, bind_++, error);
}

bool SLStmt::bindValue(const Value& value, int index, std::optional<Error>* error) {
  if (const Data* bytes = value.data()) return bindData(*bytes, index, error);
  if (value.isNull()) return bindNullForIndex(index, error);
  if (value.isNumber() || value.isString()) {
    // Numbers go in as text, so 3 is stored as an integer only where the column's affinity
    // converts it. bindLongLong binds a real integer. The text is local to this block, so SQLite
    // must take its own copy.
    const std::string text = value.isString() ? *value.string() : value.description();
    const int rc = statement_->handle ? sqlite3_bind_text64(statement_->handle, index + 1, text.data(), text.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8)
                         : SQLITE_MISUSE;
    return reportError(record(rc), error);
  }
  // No SQLite call was made, so errorCode keeps its earlier value.
  if (error) *error = Error(kSLErrorDomain, -1);
  return false;
}

bool SLStmt::bindValue(const Value& value, std::optional<Error>* error) {
  return bindValue(value, bind_++, error);
}

std::optional<std::set<std::string>> SLStmt::bindDictionary(const Dictionary* dictionary) {
  if (!dictionary) return std::nullopt;
  std::set<std::string> bound;
  for (const auto& [key, value] : *dictionary) {
    // Keys must carry the parameter's prefix: ":id" finds the parameter :id, "id" does not and is
    // skipped.
    const int index = findBinding(key);
    if (index < 0) continue;
    std::optional<Error> error;
    bindValue(value, index, &error);
    // Errors are not passed on; a failed key is just absent from the answer, so a caller compares
    // the set with the keys it needs.
    if (!error) bound.insert(key);
  }
  return bound;
}

}  // namespace qimu
