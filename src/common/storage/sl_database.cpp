#include "common/storage/sl_database.h"

#include <sqlite3.h>

#include "platform/foundation/log.h"

namespace qimu {

namespace {
constexpr int kBusyTimeoutMilliseconds = 2000;
}  // namespace

SLDatabase::SLDatabase(const std::string& path) {
  const int rc = sqlite3_open(path.c_str(), &dtbs_);
  setResult(rc);
  if (!dtbs_) return;
  sqlite3_extended_result_codes(dtbs_, 1);
  // Another connection (a second reader, the user's own database tool) may hold the file for
  // a moment: a write waits for it instead of failing at once and losing what it stores.
  sqlite3_busy_timeout(dtbs_, kBusyTimeoutMilliseconds);
}

std::shared_ptr<SLDatabase> SLDatabase::databaseWithPath(const std::string& path) {
  return std::make_shared<SLDatabase>(path);
}

SLDatabase::~SLDatabase() {
  if (!dtbs_) return;
  const int rc = sqlite3_close(dtbs_);
  if (rc != SQLITE_OK) qlog("Error " + std::to_string(rc) + " while closing database.");
}

void SLDatabase::setResult(int code) {
  extendedErr_ = code;
  const char* message = dtbs_ ? sqlite3_errmsg(dtbs_) : sqlite3_errstr(code);
  msg_ = message ? message : "";
  const int primary = code & 0xff;
  if (code != SQLITE_OK && primary <= 99) {
    qlog("SLDatabase: (" + std::to_string(code) + ") " + msg_);
  }
}

bool SLDatabase::execSQL(const std::string& sql) {
  // Without a handle SQLite is never called: that would be undefined.
  const int rc =
      dtbs_ ? sqlite3_exec(dtbs_, sql.c_str(), nullptr, nullptr, nullptr) : SQLITE_MISUSE;
  setResult(rc);
  return rc == SQLITE_OK;
}

int64_t SLDatabase::lastInserted() const {
  return dtbs_ ? static_cast<int64_t>(sqlite3_last_insert_rowid(dtbs_)) : 0;
}

}  // namespace qimu
