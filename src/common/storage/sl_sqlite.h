#pragma once
// SQLite's connection behind SLDatabase, for the wrapper's own source only (sl_database.cpp,
// sl_stmt.cpp): no other file includes this, so no other code sees a SQLite type or code.
#include <sqlite3.h>

#include "common/storage/sl_database.h"

namespace qimu {

struct SLDatabase::Connection {
  sqlite3* handle = nullptr;
};

}  // namespace qimu
