/*
 * Exercises a wrapper around SQLite statements and the connection class beneath it, mostly on an
 * in-memory table made afresh for each test. A statement takes a text that may hold several SQL
 * statements, prepares the first, and moves to the next on request. Between preparing and
 * stepping, values are bound by position, by name or through a bind cursor; after a step, columns
 * are read by index or through a column cursor. Failures come back as false plus an optional
 * error, and false without an error means there was nothing left. The last tests use real files,
 * for reopening, failed opening and locking.
 */
#include "common/storage/sl_stmt.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/storage/periphery_test_folder.h"
#include "common/storage/sl_database.h"
#include "platform/foundation/log.h"
#include "support/thread_asleep.h"

namespace qimu {
namespace {

class SLStmtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = SLDatabase::databaseWithPath(":memory:");
    // databaseWithPath hands back an object even when opening fails, so the result code has to be
    // checked.
    ASSERT_EQ(db->extendedErr(), SQLITE_OK);
    // An INTEGER PRIMARY KEY is SQLite's rowid, so ids count 1, 2, 3 and lastInserted() returns
    // the id; UNIQUE on name gives the tests a constraint to break.
    ASSERT_TRUE(
        db->execSQL("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL, pic "
                    "BLOB, note TEXT);"));
    stmt = SLStmt::stmtWithDatabase(db);
  }

  // Runs one statement with no parameters, expecting success.
  void run(const std::string& sql) {
    std::optional<Error> error;
    ASSERT_TRUE(stmt->prepareSQL(sql, &error)) << sql;
    ASSERT_TRUE(stmt->stepOverRowsWithError(&error)) << sql;
    ASSERT_FALSE(error.has_value());
  }

  std::shared_ptr<SLDatabase> db;
  std::shared_ptr<SLStmt> stmt;
};

TEST_F(SLStmtTest, WalksEveryStatementOfOneText) {
  std::optional<Error> error;
  {
    // The caller's text goes away at once: the statement must hold its own copy.
    std::string sql = "INSERT INTO t(name) VALUES('a');  INSERT INTO t(name) VALUES('b;c');\n";
    ASSERT_TRUE(stmt->prepareSQL(sql, &error));
  }
  EXPECT_EQ(stmt->currentSQL(), "INSERT INTO t(name) VALUES('a');");
  EXPECT_TRUE(stmt->stepWithError(&error));
  ASSERT_TRUE(stmt->prepareNextWithError(&error));
  // The cut follows SQLite's parser: the semicolon inside 'b;c' does not end the statement, and
  // the blanks before INSERT belong to the second piece.
  EXPECT_EQ(stmt->currentSQL(), "  INSERT INTO t(name) VALUES('b;c');");
  EXPECT_TRUE(stmt->stepWithError(&error));
  EXPECT_EQ(db->lastInserted(), 2);

  error = Error("stale", 1);
  // At the end of the text the result is false with the error cleared, which tells the end from a
  // failure; calling again changes nothing.
  EXPECT_FALSE(stmt->prepareNextWithError(&error));
  EXPECT_FALSE(error.has_value());
  EXPECT_FALSE(stmt->prepareNextWithError(&error));
  EXPECT_FALSE(error.has_value());

  ASSERT_TRUE(stmt->prepareSQL("SELECT name FROM t ORDER BY id", &error));
  // Each step puts the column cursor back to 0, so stringValue() reads the name of every row. The
  // loop ends on false, and the error tells whether that was the last row or a failure.
  std::vector<std::string> names;
  while (stmt->stepHasRowWithError(&error)) names.push_back(stmt->stringValue().value_or("?"));
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b;c"}));
}

TEST_F(SLStmtTest, TextWithoutStatementPreparesNothingWithoutError) {
  for (const char* sql : {"", "   \n\t", "-- only a comment\n", "/* block */ ;"}) {
    std::optional<Error> error = Error("stale", 1);
    EXPECT_FALSE(stmt->prepareSQL(sql, &error)) << sql;
    EXPECT_FALSE(error.has_value()) << sql;
    EXPECT_FALSE(stmt->isPrepared()) << sql;
  }
  // A trailing comment after the last statement ends the walk quietly.
  std::optional<Error> error;
  ASSERT_TRUE(stmt->prepareSQL("SELECT 1; -- done", &error));
  EXPECT_TRUE(stmt->stepWithError(&error));
  EXPECT_FALSE(stmt->prepareNextWithError(&error));
  EXPECT_FALSE(error.has_value());
}

TEST_F(SLStmtTest, FailuresBecomeSqliteErrors) {
  // This row gets id 1, so the last two cases collide with it, one by name and one by id.
  run("INSERT INTO t(name) VALUES('taken')");
  struct Case {
    const char* sql;
    bool prepares;
    long code;     // primary result code
    int fullCode;  // extended result code
    const char* message;
  };
  const Case cases[] = {
      {"SELEC 1", false, SQLITE_ERROR, SQLITE_ERROR, "syntax error"},
      {"SELECT * FROM missing", false, SQLITE_ERROR, SQLITE_ERROR, "no such table: missing"},
      {"INSERT INTO t(name) VALUES('taken')", true, SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_UNIQUE,
       "UNIQUE constraint failed: t.name"},
      {"INSERT INTO t(id) VALUES(1)", true, SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_PRIMARYKEY,
       "UNIQUE constraint failed: t.id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::optional<Error> error;
    // Bad syntax and unknown tables fail while preparing; constraints are checked only when the
    // statement runs, so those cases fail in the step.
    const bool prepared = stmt->prepareSQL(c.sql, &error);
    ASSERT_EQ(prepared, c.prepares);
    if (prepared) {
      EXPECT_FALSE(error.has_value());
      EXPECT_FALSE(stmt->stepWithError(&error));
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "sqlite");
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(static_cast<long>(stmt->errorCode()), c.code);
    // The extended code carries the primary one in its low byte: SQLITE_CONSTRAINT_UNIQUE is 2067,
    // and 2067 modulo 256 is 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(error->userInfo["Code"].intValue(), c.fullCode);
    EXPECT_NE(error->userInfo["Message"].stringValue().find(c.message), std::string::npos)
        << error->userInfo["Message"].stringValue();
  }
  // No out-parameter is fine too.
  EXPECT_FALSE(stmt->prepareSQL("SELEC 1"));
}

TEST_F(SLStmtTest, FailedStepThenNextStatementDoesNotReuseTheFinalisedHandle) {
  run("INSERT INTO t(name) VALUES('x')");
  std::optional<Error> error;
  ASSERT_TRUE(stmt->prepareSQL("INSERT INTO t(name) VALUES('x'); SELECT count(*) FROM t;", &error));
  EXPECT_FALSE(stmt->stepWithError(&error));
  // The finalisation reports the failed step; the handle is gone either way.
  EXPECT_FALSE(stmt->prepareNextWithError(&error));
  // sqlite3_finalize returns the error of the last step, which is why moving on fails here
  // although the next statement is sound.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, SQLITE_CONSTRAINT);
  EXPECT_FALSE(stmt->isPrepared());
  // The handle is gone but the rest of the text is kept: a step is misuse, while the next
  // prepareNextWithError() finds the SELECT.
  EXPECT_FALSE(stmt->stepWithError(&error));
  EXPECT_EQ(error->code, SQLITE_MISUSE);
  // The walk goes on with the next statement.
  ASSERT_TRUE(stmt->prepareNextWithError(&error));
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  EXPECT_EQ(stmt->intValue(0), 1);
  EXPECT_TRUE(stmt->closeWithError(&error));
  EXPECT_FALSE(stmt->currentSQL().has_value());
}

TEST_F(SLStmtTest, ResetAndCloseTellWhetherAStatementIsPrepared) {
  std::optional<Error> error = Error("stale", 1);
  // Resetting nothing gives false without an error, whereas closing nothing succeeds.
  EXPECT_FALSE(stmt->resetWithError(&error));
  EXPECT_FALSE(error.has_value());
  EXPECT_TRUE(stmt->closeWithError(&error));

  run("INSERT INTO t(name) VALUES('a'), ('b')");
  ASSERT_TRUE(stmt->prepareSQL("SELECT name FROM t WHERE id >= ? ORDER BY id", &error));
  ASSERT_TRUE(stmt->bindLongLong(1, &error));
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  EXPECT_EQ(stmt->stringValue(), "a");
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  EXPECT_EQ(stmt->columnCursor(), 0);
  ASSERT_TRUE(stmt->resetWithError(&error));
  // The bind cursor returns to 0 too, so new values could be bound from the first parameter,
  // though the old one, 1, is still in force.
  EXPECT_EQ(stmt->bindCursor(), 0);
  // Bindings survive a reset: the walk starts again from the first row.
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  EXPECT_EQ(stmt->stringValue(), "a");
  EXPECT_EQ(stmt->columnCursor(), 1);
}

TEST_F(SLStmtTest, StepVariantsOnAnInsertAndOnRows) {
  std::optional<Error> error;
  ASSERT_TRUE(stmt->prepareSQL("INSERT INTO t(name) VALUES('one')", &error));
  // False here means no row, not a failure: the insert ran, as the id below shows.
  EXPECT_FALSE(stmt->stepHasRowWithError(&error));
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(db->lastInserted(), 1);

  run("INSERT INTO t(name) VALUES('two'), ('three')");
  ASSERT_TRUE(stmt->prepareSQL("SELECT id FROM t", &error));
  EXPECT_TRUE(stmt->stepWithError(&error));  // a row
  EXPECT_TRUE(stmt->stepOverRowsWithError(&error));
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(db->lastInserted(), 3);
}

TEST_F(SLStmtTest, BindsByPositionCursorAndNameKeepingQuotesLiteral) {
  // Quotes, a semicolon and a comment mark would break the statement if they were pasted into the
  // text; bound, they are plain data.
  const std::string tricky = "O'Brien \"x\"; DROP TABLE t; --";
  std::optional<Error> error;
  ASSERT_TRUE(stmt->prepareSQL("INSERT INTO t(name, score, pic, note) VALUES(?, ?, ?, ?)", &error));
  // Unnamed parameters still take a place in the list, as empty names, so that list positions
  // match bind positions.
  EXPECT_EQ(stmt->bindNames(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_TRUE(stmt->bindValue(Value(tricky), &error));
  EXPECT_TRUE(stmt->bindValue(Value(2.5), &error));
  EXPECT_TRUE(stmt->bindData(Data{0, 1, 2, 0}, &error));
  EXPECT_TRUE(stmt->bindNullWithError(&error));
  EXPECT_EQ(stmt->bindCursor(), 4);
  // The cursor stands at 4, past the last of positions 0 to 3; the failed bind does not disturb
  // the values already bound.
  EXPECT_FALSE(stmt->bindLongLong(9, &error));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, SQLITE_RANGE);
  EXPECT_TRUE(stmt->stepWithError(&error));

  ASSERT_TRUE(stmt->prepareSQL(
      "SELECT name, score, pic, note FROM t WHERE name = :name AND id = @id", &error));
  EXPECT_EQ(stmt->bindNames(), (std::vector<std::string>{":name", "@id"}));
  // Positions count from 0, whereas SQLite's own parameter numbers start at 1, and the prefix sign
  // is part of the name.
  EXPECT_EQ(stmt->findBinding(":name"), 0);
  EXPECT_EQ(stmt->findBinding("@id"), 1);
  EXPECT_EQ(stmt->findBinding("name"), -1);
  EXPECT_EQ(stmt->findBinding(":missing"), -1);
  EXPECT_TRUE(stmt->bindValue(Value(tricky), stmt->findBinding(":name"), &error));
  EXPECT_TRUE(stmt->bindLongLong(1, stmt->findBinding("@id"), &error));
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  EXPECT_EQ(stmt->stringValue(0), tricky);
  EXPECT_EQ(stmt->value(1), Value(2.5));
  EXPECT_EQ(stmt->value(2), Value(Data{0, 1, 2, 0}));
  EXPECT_TRUE(stmt->value(3).isAbsent());

  // The table is still there.
  EXPECT_TRUE(db->execSQL("SELECT count(*) FROM t"));
}

TEST_F(SLStmtTest, BindValueByKind) {
  struct Case {
    const char* label;
    Value value;
    bool binds;
    const char* storedType;  // typeof() of what was stored
    const char* storedText;  // its text form
  };
  // The note column has TEXT affinity, so SQLite stores bound numbers as text, while blobs and
  // NULL keep their type. The kinds marked false are refused by the bind.
  const Case cases[] = {
      {"int", Value(int32_t{7}), true, "text", "7"},
      {"int64", Value(int64_t{-9000000000}), true, "text", "-9000000000"},
      {"true", Value(true), true, "text", "1"},
      {"false", Value(false), true, "text", "0"},
      {"double", Value(0.25), true, "text", "0.25"},
      {"text", Value("漢字"), true, "text", "漢字"},
      {"empty text", Value(""), true, "text", ""},
      {"bytes", Value(Data{'h', 'i'}), true, "blob", "hi"},
      {"no bytes", Value(Data{}), true, "blob", ""},
      {"null", Value::null(), true, "null", ""},
      {"absent", Value(), false, "null", ""},
      {"dictionary", Value(Dictionary{{"k", Value(1)}}), false, "null", ""},
      {"array", Value(Array{Value(1)}), false, "null", ""},
      {"date", Value(Date::fromTimeIntervalSince1970(5)), false, "null", ""},
  };
  auto check = std::make_shared<SLStmt>(db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(db->execSQL("DELETE FROM t"));
    std::optional<Error> error;
    ASSERT_TRUE(stmt->prepareSQL("INSERT INTO t(id, note) VALUES(1, ?)", &error));
    EXPECT_EQ(stmt->bindValue(c.value, &error), c.binds);
    // The cursor moves on even when the value is refused.
    EXPECT_EQ(stmt->bindCursor(), 1);
    if (c.binds) {
      EXPECT_FALSE(error.has_value());
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(*error, Error("sqlite", -1));
    }
    // A parameter left without a value is NULL in SQLite, so the insert still succeeds and stores
    // null for the refused kinds.
    ASSERT_TRUE(stmt->stepWithError(&error));
    ASSERT_TRUE(check->prepareSQL("SELECT typeof(note), CAST(note AS TEXT) FROM t", &error));
    ASSERT_TRUE(check->stepHasRowWithError(&error));
    // Both reads go through the column cursor: the first takes typeof, the second the text, so
    // their order matters.
    EXPECT_EQ(check->stringValue(), c.storedType);
    EXPECT_EQ(check->stringValue().value_or(""), c.storedText);
  }
}

TEST_F(SLStmtTest, BindDictionaryBindsTheKeysThatNameParameters) {
  std::optional<Error> error;
  ASSERT_TRUE(stmt->prepareSQL(
      "INSERT INTO t(id, name, note, score) VALUES(:id, :name, :note, :score)", &error));
  // No dictionary gives no set at all, which differs from an empty set of bound keys.
  EXPECT_FALSE(stmt->bindDictionary(nullptr).has_value());
  const Dictionary values{{":id", Value(5)},
                          {":name", Value("five")},
                          {":note", Value(Array{})},  // cannot be bound
                          {"name", Value("no prefix")},
                          {":other", Value(1)}};
  // Bound keys only: ":note" holds an array, "name" lacks the colon and ":other" names no
  // parameter.
  EXPECT_EQ(stmt->bindDictionary(&values), (std::set<std::string>{":id", ":name"}));
  ASSERT_TRUE(stmt->stepWithError(&error));

  ASSERT_TRUE(stmt->prepareSQL("SELECT id, name, note, score FROM t", &error));
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));
  // note and score are NULL, one refused and one never bound, and NULL columns are left out of the
  // dictionary.
  EXPECT_EQ(stmt->allValues(), (Dictionary{{"id", Value(int64_t{5})}, {"name", Value("five")}}));
}

TEST_F(SLStmtTest, ColumnReadsByIndexAndCursor) {
  std::optional<Error> error;
  ASSERT_TRUE(
      stmt->prepareSQL("INSERT INTO t VALUES(3000000000, 'n', 1.5, x'00ff', NULL)", &error));
  ASSERT_TRUE(stmt->stepWithError(&error));
  ASSERT_TRUE(stmt->prepareSQL("SELECT id, name AS label, score, pic, note FROM t", &error));
  ASSERT_TRUE(stmt->stepHasRowWithError(&error));

  EXPECT_EQ(stmt->columnCount(), 5);
  EXPECT_EQ(stmt->columnNames(), (std::vector<std::string>{"id", "label", "score", "pic", "note"}));
  EXPECT_EQ(stmt->columnName(9), std::nullopt);
  EXPECT_EQ(stmt->columnType(0), SLColumnType::Integer);
  EXPECT_EQ(stmt->columnType(2), SLColumnType::Float);
  EXPECT_EQ(stmt->columnType(3), SLColumnType::Blob);
  EXPECT_EQ(stmt->columnType(4), SLColumnType::Null);
  EXPECT_EQ(stmt->longLongValue(0), 3000000000);
  EXPECT_EQ(stmt->intValue(2), 1);
  EXPECT_EQ(stmt->stringValue(4), std::nullopt);
  EXPECT_EQ(stmt->value(0).type(), Value::Type::Int64);

  // The type and name look-ups through the cursor do not move it; the reads do.
  EXPECT_EQ(stmt->columnType(), SLColumnType::Integer);
  EXPECT_EQ(stmt->columnName(), "id");
  EXPECT_EQ(stmt->longLongValue(), 3000000000);
  EXPECT_EQ(stmt->columnName(), "label");
  EXPECT_EQ(stmt->stringValue(), "n");
  EXPECT_EQ(stmt->columnType(), SLColumnType::Float);
  EXPECT_EQ(stmt->value(), Value(1.5));
  EXPECT_EQ(stmt->value(), Value(Data{0x00, 0xff}));
  EXPECT_TRUE(stmt->value().isAbsent());
  // Five reads from 0: the id, the label, the score, the blob and the NULL, which also moves the
  // cursor.
  EXPECT_EQ(stmt->columnCursor(), 5);
  // Beyond the last column: nothing, not a crash.
  EXPECT_TRUE(stmt->value().isAbsent());
  EXPECT_EQ(stmt->intValue(-1), 0);

  // Not affected by the cursor at 5. Keys are result names, so the alias label replaces name, and
  // the NULL note is missing.
  EXPECT_EQ(stmt->allValues(), (Dictionary{{"id", Value(int64_t{3000000000})},
                                           {"label", Value("n")},
                                           {"score", Value(1.5)},
                                           {"pic", Value(Data{0x00, 0xff})}}));
}

TEST_F(SLStmtTest, StatementKeepsItsConnectionOpen) {
  auto own = std::make_shared<SLStmt>(db);
  std::weak_ptr<SLDatabase> weak = db;
  db.reset();
  // The fixture's statement shares the connection too, so both references must go before `own` is
  // its only holder.
  stmt.reset();
  ASSERT_FALSE(weak.expired());
  std::optional<Error> error;
  ASSERT_TRUE(own->prepareSQL("SELECT count(*) FROM t", &error));
  ASSERT_TRUE(own->stepHasRowWithError(&error));
  EXPECT_EQ(own->intValue(), 0);
  LogCapture log;
  // The statement is still on a row; it has to be finalised before the connection closes, or
  // SQLite's close can report it busy. The empty log shows that neither step complained.
  own.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(log.lines().empty());
}

TEST(SLDatabaseTest, OpensFilesAndReportsWhatFails) {
  periphery_test::TestFolder folder;
  const std::string path = folder.file("store.db");
  {
    auto db = SLDatabase::databaseWithPath(path);
    EXPECT_EQ(db->extendedErr(), SQLITE_OK);
    EXPECT_TRUE(db->execSQL(
        "CREATE TABLE k(v TEXT); INSERT INTO k VALUES('kept'); INSERT INTO k VALUES('2')"));
    EXPECT_EQ(db->lastInserted(), 2);
    LogCapture log;
    EXPECT_FALSE(db->execSQL("INSERT INTO nowhere VALUES(1)"));
    EXPECT_EQ(db->simpleErr(), SLResult::Error);
    EXPECT_EQ(db->msg(), "no such table: nowhere");
    EXPECT_TRUE(log.contains("SLDatabase: (1) no such table: nowhere"));
  }
  {
    auto db = SLDatabase::databaseWithPath(path);
    auto stmt = SLStmt::stmtWithDatabase(db);
    ASSERT_TRUE(stmt->prepareSQL("SELECT v FROM k ORDER BY rowid"));
    ASSERT_TRUE(stmt->stepHasRowWithError());
    EXPECT_EQ(stmt->stringValue(), "kept");
  }

  LogCapture log;
  // SQLite creates a missing file but not missing folders, so opening fails. An object is still
  // returned, and the calls made on it below fail with an error rather than crashing.
  auto broken = SLDatabase::databaseWithPath(folder.file("no/such/folder/x.db"));
  EXPECT_EQ(broken->simpleErr(), SLResult::CantOpen);
  EXPECT_TRUE(log.contains("SLDatabase: (14) unable to open database file"));
  EXPECT_FALSE(broken->execSQL("CREATE TABLE a(b)"));
  auto stmt = SLStmt::stmtWithDatabase(broken);
  std::optional<Error> error;
  EXPECT_FALSE(stmt->prepareSQL("SELECT 1", &error));
  EXPECT_TRUE(error.has_value());
  EXPECT_FALSE(stmt->stepWithError(&error));
  EXPECT_TRUE(error.has_value());
}

TEST(SLDatabaseTest, StatementWithoutConnectionFailsCleanly) {
  SLStmt stmt(nullptr);
  std::optional<Error> error;
  EXPECT_FALSE(stmt.prepareSQL("SELECT 1", &error));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, SQLITE_MISUSE);
  EXPECT_FALSE(stmt.bindValue(Value(1), &error));
  EXPECT_EQ(stmt.columnCount(), 0);
  EXPECT_TRUE(stmt.bindNames().empty());
}

// Another connection reading the file (a second part of the application, the user's own
// database tool) holds it for a moment: a write waits for it and lands instead of failing.
TEST(SLDatabaseTest, AWriteWaitsForAReaderHoldingTheFile) {
  periphery_test::TestFolder folder;
  const std::string path = folder.file("shared.db");
  auto db = SLDatabase::databaseWithPath(path);
  ASSERT_TRUE(db->execSQL("CREATE TABLE k(v TEXT); INSERT INTO k VALUES('first')"));

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // BEGIN alone takes no lock; the SELECT takes the shared read lock, and the open transaction
  // keeps it until COMMIT.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT * FROM k;", nullptr, nullptr, nullptr), SQLITE_OK);
  // The reader lets go once the write waits for it.
  std::atomic<pid_t> writer{currentThreadId()};
  // The release needs its own thread because this one is blocked inside execSQL(). `writer` is
  // this thread's id, read before the new thread starts.
  std::thread release([reader, &writer] {
    // Letting go only once the writer sleeps makes sure that the write has met the lock; a fixed
    // delay could release too early.
    waitUntilThreadAsleep(writer);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_TRUE(db->execSQL("INSERT INTO k VALUES('second')")) << db->msg();
  release.join();
  sqlite3_close(reader);
  EXPECT_EQ(db->lastInserted(), 2);
}

}  // namespace
}  // namespace qimu
