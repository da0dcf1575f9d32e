#include "common/storage/sl_database.h"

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
  const int rc = sqlite3_close(db);
  if (rc != SQLITE_OK) qlog("Error " + std::to_string(rc) + " while closing database.");
}

bool SLDatabase::isOpen() const { return connection_->handle != nullptr; }

std::string SLDatabase::connectionMessage() const {
  const char* message = connection_->handle ? sqlite3_errmsg(connection_->handle) : nullptr;
  return message ? message : "";
}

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

std::optional<std::string> SLDatabase::damageOfFile(const std::string& path, std::string_view requiredTable) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return std::nullopt;
  sqlite3* db = nullptr;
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
        rc = SQLITE_OK;
      }
    }
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) reason = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    if (rc == SQLITE_OK && !reason && !requiredTable.empty()) {
      sqlite3_stmt* table = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1,
                             &table, nullptr) == SQLITE_OK &&
          sqlite3_bind_text(table, 1, requiredTable.data(), static_cast<int>(requiredTable.size()),
                            SQLITE_TRANSIENT) == SQLITE_OK &&
          sqlite3_step(table) == SQLITE_DONE) {
        reason = "it has no table " + std::string(requiredTable);
      }
      sqlite3_finalize(table);
    }
  } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
    reason = sqlite3_errstr(rc);
  }
  sqlite3_close(db);
  return reason;
}

}  // namespace qimu
