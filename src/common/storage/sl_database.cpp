/*
 * Opens a SQLite connection, runs plain SQL on it and judges whether a database file is damaged.
 * The constructor and execSQL pass what SQLite answers through setResult, which keeps the code and
 * message for later reading and logs failures. The damage check works apart from that state: it
 * opens its own read-only connection, runs SQLite's quick check, then compares one table with what
 * the store asks for. It reports damage only on positive proof, so a query that cannot be run
 * gives no reason.
 */
#include "common/storage/sl_database.h"

#include <algorithm>
#include <filesystem>

#include "common/storage/sl_sqlite.h"
#include "platform/foundation/log.h"

namespace qimu {

namespace {
constexpr int kBusyTimeoutMilliseconds = 2000;

// The wrapper's outcomes are SQLite's primary result codes.
static_assert(static_cast<int>(SLResult::OK) == SQLITE_OK);
static_assert(static_cast<int>(SLResult::Error) == SQLITE_ERROR);
static_assert(static_cast<int>(SLResult::Busy) == SQLITE_BUSY);
static_assert(static_cast<int>(SLResult::CantOpen) == SQLITE_CANTOPEN);
static_assert(static_cast<int>(SLResult::Constraint) == SQLITE_CONSTRAINT);
static_assert(static_cast<int>(SLResult::Misuse) == SQLITE_MISUSE);
static_assert(static_cast<int>(SLResult::Range) == SQLITE_RANGE);
static_assert(static_cast<int>(SLResult::Warning) == SQLITE_WARNING);
static_assert(static_cast<int>(SLResult::Row) == SQLITE_ROW);
static_assert(static_cast<int>(SLResult::Done) == SQLITE_DONE);
}  // namespace

SLDatabase::SLDatabase(const std::string& path) : connection_(std::make_unique<Connection>()) {
  // SQLite normally hands back a handle even when opening fails, so the failure is recorded first
  // and the handle is kept for its messages and for closing. It is null only when SQLite could not
  // allocate one.
  sqlite3*& db = connection_->handle;
  const int rc = sqlite3_open(path.c_str(), &db);
  setResult(rc);
  if (!db) return;
  sqlite3_extended_result_codes(db, 1);
  // Another connection (a second reader, the user's own database tool) may hold the file for
  // a moment: a write waits for it instead of failing at once and losing what it stores.
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
}

std::shared_ptr<SLDatabase> SLDatabase::databaseWithPath(const std::string& path) {
  return std::make_shared<SLDatabase>(path);
}

SLDatabase::~SLDatabase() {
  sqlite3* const db = connection_->handle;
  if (!db) return;
  // SQLite refuses to close with SQLITE_BUSY while a statement is still unfinalised. Each SLStmt
  // shares ownership of this object, so its statement is gone before this runs.
  const int rc = sqlite3_close(db);
  if (rc != SQLITE_OK) qlog("Error " + std::to_string(rc) + " while closing database.");
}

bool SLDatabase::isOpen() const { return connection_->handle != nullptr; }

std::string SLDatabase::connectionMessage() const {
  const char* message = connection_->handle ? sqlite3_errmsg(connection_->handle) : nullptr;
  return message ? message : "";
}

// The message belongs to the connection's latest call, so this must run before any other SQLite
// call on it. The low byte decides about logging: 2067 (a unique constraint) gives 2067 & 0xff =
// 19 and is logged, while 100 (row) and 101 (done) are not.
void SLDatabase::setResult(int code) {
  sqlite3* const db = connection_->handle;
  extendedErr_ = code;
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  msg_ = message ? message : "";
  const int primary = code & 0xff;
  if (code != SQLITE_OK && primary <= 99) {
    qlog("SLDatabase: (" + std::to_string(code) + ") " + msg_);
  }
}

// SQLite stops at the first failing statement; the ones before it keep their effect unless the
// text opened a transaction around them.
bool SLDatabase::execSQL(const std::string& sql) {
  sqlite3* const db = connection_->handle;
  // Without a handle SQLite is never called: that would be undefined.
  const int rc =
      db ? sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) : SQLITE_MISUSE;
  setResult(rc);
  return rc == SQLITE_OK;
}

int64_t SLDatabase::lastInserted() const {
  sqlite3* const db = connection_->handle;
  return db ? static_cast<int64_t>(sqlite3_last_insert_rowid(db)) : 0;
}

namespace {

// The first column of each row the statement gives (its one text parameter bound to `bound`),
// or nothing when it cannot be run.
std::optional<std::vector<std::string>> firstColumnTexts(sqlite3* db, const char* sql, std::string_view bound) {
  sqlite3_stmt* stmt = nullptr;
  // An empty `bound` means the statement has no parameter. When preparing fails the handle is
  // null, which sqlite3_finalize accepts.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK ||
      (!bound.empty() &&
       sqlite3_bind_text(stmt, 1, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT) != SQLITE_OK)) {
    sqlite3_finalize(stmt);
    return std::nullopt;
  }
  std::vector<std::string> texts;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  // Rows read before a failed step are dropped, so callers never take a partial list for the whole
  // one.
  if (rc != SQLITE_DONE) return std::nullopt;
  return texts;
}

// How the table of a sound file differs from what the store needs; nothing when it does not
// (or when it cannot be read, which is no proof of damage).
std::optional<std::string> requiredTableMismatch(sqlite3* db, const SLRequiredTable& required) {
  const std::string table(required.name);
  const auto found = firstColumnTexts(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=?", table);
  if (!found) return std::nullopt;
  if (found->empty()) {
    // The store will create the table itself, so there are no columns or rows to compare yet.
    if (required.madeWhenMissing) return std::nullopt;
    return "it has no table " + table;
  }
  const auto columns = firstColumnTexts(db, "SELECT name FROM pragma_table_info(?)", table);
  if (!columns) return std::nullopt;
  for (std::string_view column : required.columns) {
    if (std::find(columns->begin(), columns->end(), column) == columns->end()) {
      return "its table " + table + " has no column " + std::string(column);
    }
  }
  if (required.needsRows) {
    std::string quoted;
    // A table name cannot be a bound parameter, so it is quoted as an identifier with inner quotes
    // doubled: a"b becomes "a""b".
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string sql = "SELECT 1 FROM \"" + quoted + "\" LIMIT 1";
    const auto rows = firstColumnTexts(db, sql.c_str(), {});
    if (rows && rows->empty()) return "its table " + table + " has no rows";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SLDatabase::damageOfFile(const std::string& path, const SLRequiredTable& required) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return std::nullopt;
  sqlite3* db = nullptr;
  // SQLite reads the file lazily, so opening a file that is no database can still succeed; the
  // fault then shows up when the check is prepared or stepped.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::optional<std::string> reason;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW) {
        const unsigned char* answer = sqlite3_column_text(check, 0);
        const std::string found = answer ? reinterpret_cast<const char*>(answer) : "";
        if (found != "ok") reason = "its check finds " + found.substr(0, found.find('\n'));
        // A row is the check's normal outcome; mapping it to OK lets the table comparison below
        // run. Any other step result, such as busy, stays in `rc` and skips that comparison.
        rc = SQLITE_OK;
      }
    }
    // The message is copied before the finalise and the table queries, which could replace it.
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) reason = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    if (rc == SQLITE_OK && !reason && !required.name.empty()) reason = requiredTableMismatch(db, required);
  } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
    reason = sqlite3_errstr(rc);
  }
  // A failed open can leave a handle too, so it is closed on both paths; a null one is ignored.
  sqlite3_close(db);
  return reason;
}

}  // namespace qimu
