/*
 * Exercises how a SQLite-backed store opens its file: with the schema in place, with a table
 * missing, with one too many, and with something other than a plain file at its path. The fixture
 * gives each test its own temporary directory and a console that collects messages. Tests open a
 * store at path_, close it by letting it go out of scope, and open the same path again to see what
 * lasted. Refusals arrive as a StoreError, while a store with a foreign table is moved aside with
 * one console line.
 */
#include "engine/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSchema = {
    "CREATE TABLE events (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)",
};

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/vexlot-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/events.db";
    console_.setStdout(false);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<SqliteStore> open() { return SqliteStore::open(path_, kSchema, &console_, "event store"); }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Returns "" when opening succeeds, so a search for the expected message then fails the test.
  // Exceptions of other types pass through.
  std::string openError() {
    try {
      open();
    } catch (const StoreError& e) {
      return e.what();
    }
    return "";
  }

  std::string dir_, path_;
  Console console_;
};

TEST_F(SqliteStoreTest, FreshStoreHasTheSchemaAndKeepsRows) {
  {
    // The inner scope closes this store before the next one opens, so the row read below must come
    // from the file.
    auto s = open();
    EXPECT_TRUE(s->writable());
    EXPECT_EQ(s->movedAside(), "");
    ASSERT_EQ(s->exec("INSERT INTO events (name) VALUES ('start')"), SQLITE_OK);
    EXPECT_NE(s->exec("INSERT INTO nowhere VALUES (1)"), SQLITE_OK);
    EXPECT_NE(s->lastError().find("nowhere"), std::string::npos);
  }
  auto s = open();
  EXPECT_EQ(s->movedAside(), "");
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(s->db(), "SELECT name FROM events", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "start");
  sqlite3_finalize(stmt);
  ASSERT_EQ(sqlite3_prepare_v2(s->db(), "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  EXPECT_TRUE(console_.lines().empty());
}

// A store from before a table was added gets the table; its rows stay.
TEST_F(SqliteStoreTest, MissingTableOfTheSchemaIsAdded) {
  // The temporary store is destroyed at the end of this statement, which closes the file before
  // open() runs.
  SqliteStore::open(path_, {kSchema[0]})->exec("INSERT INTO events (name) VALUES ('kept')");
  auto s = open();
  EXPECT_EQ(s->movedAside(), "");
  EXPECT_EQ(s->exec("INSERT INTO meta VALUES ('a', 'b')"), SQLITE_OK);
  EXPECT_EQ(s->exec("DELETE FROM events WHERE name = 'kept'"), SQLITE_OK);
  // One deleted row proves that 'kept' survived the added table.
  EXPECT_EQ(sqlite3_changes(s->db()), 1);
}

TEST_F(SqliteStoreTest, AStoreWithATableTooManyIsNotOurs) {
  SqliteStore::open(path_, {kSchema[0], kSchema[1], "CREATE TABLE later (x)"});
  auto s = open();
  EXPECT_NE(s->movedAside(), "");
  ASSERT_EQ(console_.lines().size(), 1u);
  EXPECT_NE(console_.lines()[0].text.find("table 'later'"), std::string::npos) << console_.lines()[0].text;
}

// What stands at the path or beside it must be a plain file: links are refused, their targets
// left exactly as they were.
TEST_F(SqliteStoreTest, LinksAndDirectoriesAreRefused) {
  const std::string other = dir_ + "/other-app.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts (id)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Taken after sqlite3_close, so the bytes compared later are those of a finished file.
  const std::string before = readFile(other);

  ASSERT_EQ(symlink(other.c_str(), path_.c_str()), 0);
  std::string e = openError();
  EXPECT_NE(e.find("event store " + path_ + " is a symbolic link"), std::string::npos) << e;
  fs::remove(path_);

  // SQLite keeps its write-ahead log beside the database under this name, so a link here would
  // send writes into the other file.
  ASSERT_EQ(symlink(other.c_str(), (path_ + "-wal").c_str()), 0);
  e = openError();
  EXPECT_NE(e.find(path_ + "-wal is a symbolic link"), std::string::npos) << e;
  fs::remove(path_ + "-wal");
  EXPECT_EQ(readFile(other), before);

  fs::create_directory(path_);
  e = openError();
  EXPECT_NE(e.find(path_ + " is a directory"), std::string::npos) << e;
  EXPECT_TRUE(fs::is_directory(path_));
}

// A link in the folder above is the user's choice (a data folder kept elsewhere) and is fine.
TEST_F(SqliteStoreTest, LinkedFolderIsFollowed) {
  fs::create_directory(dir_ + "/real");
  fs::create_directory_symlink(dir_ + "/real", dir_ + "/linked");
  // open() reads path_, so both opens below go through the link.
  path_ = dir_ + "/linked/events.db";
  open()->exec("INSERT INTO events (name) VALUES ('x')");
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/real/events.db"));
  EXPECT_EQ(open()->movedAside(), "");
}

TEST_F(SqliteStoreTest, InMemoryStoreNeedsNoFile) {
  auto s = SqliteStore::open(":memory:", kSchema);
  EXPECT_TRUE(s->writable());
  EXPECT_EQ(s->exec("INSERT INTO meta VALUES ('a', 'b')"), SQLITE_OK);
}

}  // namespace
}  // namespace engine
