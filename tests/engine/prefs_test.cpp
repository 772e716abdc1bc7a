#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "engine/console.h"
#include "tests/support/child_process.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// "<path>.corrupt-YYYYmmdd-HHMMSS", optionally followed by "-<counter>".
bool isAsideNameFor(const std::string& name, const std::string& path) {
  const std::string prefix = path + ".corrupt-";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  // The length is tested first, so the iterators never run past the end of a short name.
  auto digits = [&](size_t from, size_t n) {
    return rest.size() >= from + n &&
           std::all_of(rest.begin() + from, rest.begin() + from + n, [](char c) { return c >= '0' && c <= '9'; });
  };
  // With exactly 8 characters, rest[8] is the terminating null, which is allowed to be read and
  // fails the comparison.
  if (!digits(0, 8) || rest[8] != '-' || !digits(9, 6)) return false;
  // 8 + 1 + 6 = 15 characters without a counter. With one, at least 17 are needed, so a name
  // ending in a bare "-" is refused.
  return rest.size() == 15 || (rest.size() > 16 && rest[15] == '-' && digits(16, rest.size() - 16));
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vexlot-prefs-XXXXXX";
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/prefs.db";
    console_.setStdout(false);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The caller owns the store, and destroying it closes the file. In open()->setInt(...) that
  // happens at the end of the statement, so the next open() reads what was saved.
  std::unique_ptr<Prefs> open() { return Prefs::open(path_, &console_); }

  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs SQL on the store file through a connection of its own (what another process would see).
  void rawExec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  std::string quickCheck() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return "cannot open";
    }
    std::string result;
    sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
  }
  std::vector<LogLine> linesOf(LogLevel level) const {
    std::vector<LogLine> out;
    for (auto& l : console_.lines())
      if (l.level == level) out.push_back(l);
    return out;
  }
  // An empty folder whose store file another program made with `sql`; its bytes.
  std::string freshStoreFrom(const std::string& sql) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    console_.clear();
    rawExec(sql);
    return readFile(path_);
  }
  bool saidSomething(const std::string& part) const {
    for (auto& l : console_.lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir_;
  std::string path_;
  Console console_;
};

TEST_F(PrefsTest, ValuesRoundTripAndSurviveReopen) {
  const std::map<std::string, int32_t> ints = {{"zero", 0}, {"one", 1}, {"minus", -1}, {"max", INT32_MAX}, {"min", INT32_MIN}};
  // The "nul" entry passes its length, since the literal would otherwise end after "a". The
  // "quote" entry would break a statement that was put together by pasting in the value.
  const std::map<std::string, std::string> strings = {{"empty", ""},
                                                      {"plain", "hello"},
                                                      {"utf8", "gr\xC3\xBC\xC3\x9F \xE2\x9C\x93"},
                                                      {"nul", std::string("a\0b", 3)},
                                                      {"long", std::string(20000, 'x')},
                                                      {"quote", "it's \"quoted\"; DROP TABLE prefs"}};
  auto check = [&](const Prefs& p) {
    for (auto& [k, v] : ints) EXPECT_EQ(p.getInt(k), v) << k;
    for (auto& [k, v] : strings) EXPECT_EQ(p.getString(k), v) << k;
  };
  {
    auto p = open();
    for (auto& [k, v] : ints) ASSERT_TRUE(p->setInt(k, v));
    for (auto& [k, v] : strings) ASSERT_TRUE(p->setString(k, v));
    check(*p);
  }
  // The first store was closed at the end of its block, so these values come from the file and not
  // from memory.
  check(*open());

  auto mem = Prefs::inMemory();
  for (auto& [k, v] : ints) ASSERT_TRUE(mem->setInt(k, v));
  for (auto& [k, v] : strings) ASSERT_TRUE(mem->setString(k, v));
  check(*mem);
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(PrefsTest, MissingAndOtherTypedKeysReadAsDefaults) {
  {
    auto p = open();
    ASSERT_TRUE(p->setInt("count", 7));
    ASSERT_TRUE(p->setString("name", "vex"));
    ASSERT_TRUE(p->setInt("changes", 3));
    // Checked after the reopen: the old 3 must not show through getInt once the key holds text.
    ASSERT_TRUE(p->setString("changes", "now text"));  // a key changes type when set as the other
  }
  auto p = open();
  EXPECT_EQ(p->getInt("absent"), 0);
  EXPECT_EQ(p->getInt("absent", 42), 42);
  EXPECT_EQ(p->getString("absent"), "");
  EXPECT_EQ(p->getString("absent", "fb"), "fb");
  EXPECT_FALSE(p->hasKey("absent"));

  EXPECT_EQ(p->getString("count"), "");
  EXPECT_EQ(p->getString("count", "fb"), "fb");
  EXPECT_EQ(p->getInt("name"), 0);
  EXPECT_EQ(p->getInt("name", 42), 42);
  // A key read as the wrong type gives the default but still exists, so hasKey and the getters
  // answer differently here.
  EXPECT_TRUE(p->hasKey("count"));
  EXPECT_TRUE(p->hasKey("name"));

  EXPECT_EQ(p->getInt("changes"), 0);
  EXPECT_EQ(p->getString("changes"), "now text");
}

TEST_F(PrefsTest, DeletesPersist) {
  {
    auto p = open();
    for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(p->setInt(k, 1));
    ASSERT_TRUE(p->deleteKey("b"));
    // Deleting a key that was never there counts as success.
    EXPECT_TRUE(p->deleteKey("never-set"));
    EXPECT_FALSE(p->hasKey("b"));
  }
  {
    auto p = open();
    EXPECT_TRUE(p->hasKey("a"));
    EXPECT_FALSE(p->hasKey("b"));
    EXPECT_TRUE(p->hasKey("c"));
    ASSERT_TRUE(p->deleteAll());
    EXPECT_FALSE(p->hasKey("a"));
  }
  auto p = open();
  EXPECT_FALSE(p->hasKey("a"));
  EXPECT_FALSE(p->hasKey("c"));
  ASSERT_TRUE(p->setInt("a", 2));  // the store still takes writes after deleteAll
  EXPECT_EQ(open()->getInt("a"), 2);
}

TEST_F(PrefsTest, CreatesParentDirectories) {
  // Neither directory exists yet, and SQLite does not create directories itself.
  path_ = dir_ + "/nested/deeper/prefs.db";
  ASSERT_TRUE(open()->setInt("k", 5));
  EXPECT_EQ(open()->getInt("k"), 5);
}

// A write the disk refuses leaves memory and disk as they were and says so on the console. The
// disk fills up in a child process (a file size limit), which reports what it saw.
// Writes start failing (the disk fills up) while the game runs: what was set is what is read for
// the rest of the run, one warning says why, and the first set after the disk has room again
// writes everything held meanwhile.
TEST_F(PrefsTest, FailedWritesKeepWhatWasSetAndAreSavedOnceWritesWorkAgain) {
  struct Case {
    const char* name;
    std::function<bool(Prefs&)> op;
    int32_t guardedAfter;  // what "guarded" reads after the op
  };
  const std::vector<Case> cases = {
      {"setInt", [](Prefs& p) { return p.setInt("guarded", 2); }, 2},
      {"setString", [](Prefs& p) { return p.setString("guarded", "two"); }, 0},
      {"deleteKey", [](Prefs& p) { return p.deleteKey("guarded"); }, 0},
      {"deleteAll", [](Prefs& p) { return p.deleteAll(); }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string seen = testutil::inChild([&]() -> std::string {
      auto p = open();
      if (!p->setInt("guarded", 1) || !p->setString("kept", "yes")) return "first writes failed";
      console_.clear();
      testutil::limitFileSizeTo({path_, path_ + "-wal"});
      if (c.op(*p)) return "the write was reported as done";
      if (p->getInt("guarded") != c.guardedAfter) return "memory does not hold what was set";
      if (p->setInt("Level1", 0)) return "a second write was reported as done";
      if (p->getInt("Level1", 7) != 0) return "the second value is not read back";
      if (p->writable()) return "reported writable";
      if (p->unwritableReason().rfind("an I/O error", 0) != 0) return "reason: " + p->unwritableReason();
      auto warnings = linesOf(LogLevel::Warning);
      if (warnings.size() != 1 || warnings[0].text.find("progress is not being saved") == std::string::npos ||
          warnings[0].text.find(p->unwritableReason()) == std::string::npos)
        return std::to_string(warnings.size()) + " warning lines";
      if (!linesOf(LogLevel::Error).empty()) return "error lines";
      testutil::liftFileSizeLimit();
      if (!p->setInt("TotalCash", 300)) return "the write after the disk had room failed";
      if (!p->writable() || p->unsaved() != 0) return "still unsaved";
      if (!saidSomething("can be written again")) return "no line on the recovery";
      return "";
    });
    EXPECT_EQ(seen, "");
    auto again = open();
    EXPECT_EQ(again->getInt("guarded"), c.guardedAfter);
    EXPECT_EQ(again->getString("guarded"), std::string(c.name) == "setString" ? "two" : "");
    EXPECT_EQ(again->hasKey("kept"), std::string(c.name) != "deleteAll");
    EXPECT_TRUE(again->hasKey("Level1"));
    EXPECT_EQ(again->getInt("TotalCash"), 300);
  }
}

// Closing the store is one more try for what failed to reach the disk.
TEST_F(PrefsTest, WhatFailedToReachTheDiskIsTriedAgainAtClose) {
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              auto p = open();
              if (!p->setInt("TotalCash", 150)) return "first write failed";
              testutil::limitFileSizeTo({path_, path_ + "-wal"});
              if (p->setInt("TotalCash", 300)) return "the write was reported as done";
              testutil::liftFileSizeLimit();
              p.reset();
              return "";
            }),
            "");
  EXPECT_EQ(open()->getInt("TotalCash"), 300);
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
  auto damagedPages = [this] {
    {
      auto p = Prefs::open(path_);
      // 400 values of 50 bytes are at least 20000 bytes, more than the three 4096-byte blocks
      // required below. A much smaller file would leave nothing between the two blocks that are
      // kept.
      for (int i = 0; i < 400; ++i) p->setString("key" + std::to_string(i), std::string(50, 'v'));
    }
    std::string bytes = readFile(path_);
    EXPECT_GT(bytes.size(), 3 * 4096u);
    std::fill(bytes.begin() + 4096, bytes.end() - 4096, '\xA5');  // keep the header, wreck the pages
    writeFile(path_, bytes);
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    bool sidecars;  // also leave stale -wal and -shm files next to it
  };
  const std::vector<Case> cases = {
      {"text", [this] { writeFile(path_, "these are not the bytes of a database\n"); }, false},
      {"two bytes", [this] { writeFile(path_, "xx"); }, false},
      {"random 8 KiB",
       [this] {
         // A fixed seed gives the same bytes on every run.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         writeFile(path_, bytes);
       },
       true},
      {"damaged pages", damagedPages, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    console_.clear();
    c.make();
    if (c.sidecars) {
      writeFile(path_ + "-wal", "old wal");
      writeFile(path_ + "-shm", "old shm");
    }
    // Read before opening, because open() moves this file away.
    const std::string original = readFile(path_);

    auto p = open();
    const std::string aside = p->movedAside();
    ASSERT_TRUE(isAsideNameFor(aside, path_)) << aside;
    EXPECT_EQ(readFile(aside), original);
    // SQLite itself drops stale sidecars of a file it cannot read when it closes it; either way
    // none may stay paired with the fresh store.
    if (c.sidecars) {
      EXPECT_NE(readFile(path_ + "-wal"), "old wal");
      EXPECT_NE(readFile(path_ + "-shm"), "old shm");
    }
    auto warnings = linesOf(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The trailing space matters: the aside name itself begins with the path, so a search for the
    // path alone would be satisfied by that name.
    EXPECT_NE(warnings[0].text.find(path_ + " "), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(aside), std::string::npos) << warnings[0].text;

    EXPECT_FALSE(p->hasKey("key0"));
    ASSERT_TRUE(p->setInt("fresh", 9));
    // Closes the store first, so that the next one has to find the value in the file.
    p.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("fresh"), 9);
    EXPECT_EQ(again->movedAside(), "");
  }
}

TEST_F(PrefsTest, SecondCorruptFileDoesNotOverwriteTheFirst) {
  // The two opens usually fall within the same second, so the time stamp alone may not tell the
  // names apart. In between, the path holds the fresh store from the first open, which the second
  // garbage replaces.
  writeFile(path_, "first garbage");
  std::string first = open()->movedAside();
  writeFile(path_, "second garbage");
  std::string second = open()->movedAside();
  ASSERT_NE(first, "");
  ASSERT_NE(second, "");
  EXPECT_NE(first, second);
  EXPECT_EQ(readFile(first), "first garbage");
  EXPECT_EQ(readFile(second), "second garbage");
}

// A database that opens but is not laid out as ours is damaged like any other: moved aside with
// one warning, and a fresh store that saves takes its place.
TEST_F(PrefsTest, ForeignSchemaIsMovedAside) {
  const std::string ours =
      "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, text_value TEXT);";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"other columns", "CREATE TABLE prefs (k TEXT, v BLOB);"},
      {"view named prefs", "CREATE TABLE t (key, type, int_value, text_value); CREATE VIEW prefs AS SELECT * FROM t;"},
      {"extra NOT NULL column", "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value "
                                "INTEGER, text_value TEXT, extra TEXT NOT NULL);"},
      {"trigger dropping inserts",
       ours + "CREATE TRIGGER drop_all AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"},
      {"recursive trigger", ours + "PRAGMA recursive_triggers=ON; CREATE TRIGGER again AFTER INSERT ON prefs BEGIN "
                                   "INSERT OR REPLACE INTO prefs VALUES (NEW.key, NEW.type, NEW.int_value, NEW.text_value); END;"},
      {"another application's tables", "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT);"},
      {"an index of its own", ours + "CREATE INDEX by_value ON prefs (int_value);"},
  };
  {
    rawExec(ours + "INSERT INTO prefs VALUES ('TotalCash', 0, 300, NULL);");  // the same layout, made elsewhere
    auto p = open();
    EXPECT_EQ(p->movedAside(), "");
    EXPECT_EQ(p->getInt("TotalCash"), 300);
  }
  for (auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    const std::string original = freshStoreFrom(sql);
    auto p = open();
    ASSERT_TRUE(isAsideNameFor(p->movedAside(), path_)) << p->movedAside();
    EXPECT_EQ(readFile(p->movedAside()), original);
    ASSERT_EQ(linesOf(LogLevel::Warning).size(), 1u);
    EXPECT_NE(linesOf(LogLevel::Warning)[0].text.find(p->movedAside()), std::string::npos);
    ASSERT_TRUE(p->setInt("TotalCash", 150));
    p.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("TotalCash"), 150);
    EXPECT_EQ(again->movedAside(), "");
  }
}

// A store moved aside for something harmless beside an intact `prefs` table (a view, an extra
// column) hands its known keys to the fresh store; one that is damaged, or whose `prefs` is not
// ours to read, hands over nothing.
TEST_F(PrefsTest, StoreMovedAsideForAHarmlessExtraCarriesItsKnownKeysOver) {
  const std::string ours =
      "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER, text_value TEXT);";
  const std::string rows =
      "INSERT INTO prefs (key, type, int_value, text_value) VALUES ('TotalCash', 0, 6000, NULL), ('Music', 1, NULL, 'MusicOff'),"
      " ('stranger', 0, 9, NULL), ('Level1', 0, 99999999999, NULL);";
  const std::vector<std::pair<const char*, std::string>> carried = {
      {"an extra view", ours + rows + "CREATE VIEW rich AS SELECT * FROM prefs WHERE int_value > 1000;"},
      {"an extra column", "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, int_value INTEGER,"
                          " text_value TEXT, note TEXT);" + rows},
      {"an extra table", ours + rows + "CREATE TABLE notes (t TEXT);"},
  };
  for (auto& [name, sql] : carried) {
    SCOPED_TRACE(name);
    const std::string original = freshStoreFrom(sql);
    auto p = Prefs::open(path_, &console_, {"TotalCash", "Music", "Level1"});
    ASSERT_TRUE(isAsideNameFor(p->movedAside(), path_)) << p->movedAside();
    EXPECT_EQ(readFile(p->movedAside()), original) << "the old file is kept as it was";
    EXPECT_NE(p->repaired().find("2 saved values"), std::string::npos) << p->repaired();
    EXPECT_NE(p->repaired().find(p->movedAside()), std::string::npos) << p->repaired();
    EXPECT_TRUE(saidSomething("repaired"));
    p.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("TotalCash"), 6000);
    EXPECT_EQ(again->getString("Music"), "MusicOff");
    EXPECT_FALSE(again->hasKey("stranger")) << "a key the game does not know stays behind";
    EXPECT_FALSE(again->hasKey("Level1")) << "a value the game cannot read stays behind";
    EXPECT_EQ(again->repaired(), "");
  }
  const std::vector<std::pair<const char*, std::string>> notCarried = {
      {"prefs is a view", "CREATE TABLE t (key, type, int_value, text_value); INSERT INTO t VALUES ('TotalCash', 0, 6000, NULL);"
                          " CREATE VIEW prefs AS SELECT * FROM t;"},
      {"prefs of other columns", "CREATE TABLE prefs (k TEXT, v BLOB); INSERT INTO prefs VALUES ('TotalCash', 6000);"},
  };
  for (auto& [name, sql] : notCarried) {
    SCOPED_TRACE(name);
    freshStoreFrom(sql);
    auto p = Prefs::open(path_, &console_, {"TotalCash"});
    EXPECT_NE(p->movedAside(), "");
    EXPECT_EQ(p->repaired(), "");
    EXPECT_EQ(p->getInt("TotalCash"), 0);
  }
}

// A trigger added by another program while the game runs never fires on the game's connection.
TEST_F(PrefsTest, TriggersAddedLaterDoNotRun) {
  // Opened first, both to create the table that the trigger needs and to get past the layout check
  // before the trigger exists.
  auto p = open();
  rawExec("CREATE TRIGGER drop_all AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
  ASSERT_TRUE(p->setInt("TotalCash", 300));
  p.reset();
  console_.clear();
  EXPECT_NE(open()->movedAside(), "");  // and at the next start the file is no longer taken as ours
}

TEST_F(PrefsTest, IntegersThatDoNotFitReadAsTheDefault) {
  // Creates the file and its table for the raw inserts, and adds one ordinary row that has to stay
  // readable beside the bad ones.
  open()->setInt("Level1", 4);
  rawExec(
      "INSERT INTO prefs VALUES ('ModeNo', 0, 4294967297, NULL);"
      "INSERT INTO prefs VALUES ('TotalCash', 0, -2147483649, NULL);"
      "INSERT INTO prefs VALUES ('loop', 0, 1.5, NULL);"
      "INSERT INTO prefs VALUES ('Reward', 0, 'one', NULL);"
      "INSERT INTO prefs VALUES ('Tutorial', 0, 2147483647, NULL);");
  auto p = open();
  // 4294967297 is 2^32 + 1 and would read as 1 if cut to 32 bits, so 0 shows that it was rejected.
  // Likewise -2147483649 is one below the minimum and would wrap to the maximum.
  EXPECT_EQ(p->getInt("ModeNo"), 0);
  EXPECT_EQ(p->getInt("ModeNo", 7), 7);
  EXPECT_EQ(p->getInt("TotalCash"), 0);
  EXPECT_EQ(p->getInt("loop"), 0);
  EXPECT_EQ(p->getInt("Reward", 3), 3);
  EXPECT_EQ(p->getInt("Tutorial"), INT32_MAX);
  EXPECT_EQ(p->getInt("Level1"), 4);
  auto warnings = linesOf(LogLevel::Warning);
  // All four bad rows share one warning, which has to name each of them.
  ASSERT_EQ(warnings.size(), 1u);
  for (const char* key : {"'ModeNo' holds 4294967297", "'TotalCash'", "'loop'", "'Reward'"})
    EXPECT_NE(warnings[0].text.find(key), std::string::npos) << key << " in " << warnings[0].text;
  // 2147483647 is the largest value that fits, so it is not reported.
  EXPECT_EQ(warnings[0].text.find("Tutorial"), std::string::npos);
  // A row that could not be read can still be overwritten with a good value.
  ASSERT_TRUE(p->setInt("ModeNo", 1));
  EXPECT_EQ(open()->getInt("ModeNo"), 1);
}

// A store that opens but cannot be written: the saved values are there, the warning says why, and
// each failed save says so.
TEST_F(PrefsTest, ReadOnlyStoreOpensAndSaysItCannotBeWritten) {
  open()->setInt("TotalCash", 450);
  std::string seen = testutil::inChild([&]() -> std::string {
    // Root ignores file modes, so with its rights the chmod below would not stop any write.
    testutil::dropRootFor(dir_);
    if (chmod(path_.c_str(), 0444) != 0) return "chmod failed";
    auto p = open();
    if (p->writable()) return "store reported writable";
    if (p->getInt("TotalCash") != 450) return "saved value lost";
    auto warnings = linesOf(LogLevel::Warning);
    if (warnings.size() != 1 || warnings[0].text.find("cannot be written (the file is read-only)") == std::string::npos)
      return "warning: " + (warnings.empty() ? std::string("none") : warnings[0].text);
    if (p->setInt("TotalCash", 600)) return "a save was reported as done";
    return "";
  });
  EXPECT_EQ(seen, "");
}

// The disk fills up while another connection keeps the store's index file in place; the child's
// writes can no longer grow the journal.
TEST_F(PrefsTest, FullDiskIsFoundAtOpen) {
  auto keep = open();
  keep->setInt("TotalCash", 450);
  std::string seen = testutil::inChild([&]() -> std::string {
    // Set before open(), unlike in FailedWriteKeepsOldValue, so the store has to notice the
    // problem while opening and not at the first save.
    testutil::limitFileSizeTo({path_, path_ + "-wal"});
    auto p = open();
    if (p->writable()) return "store reported writable";
    if (p->getInt("TotalCash") != 450) return "saved value lost";
    auto warnings = linesOf(LogLevel::Warning);
    if (warnings.size() != 1 || warnings[0].text.find("cannot be written") == std::string::npos) return "no warning";
    return "";
  });
  EXPECT_EQ(seen, "");
}

// A child writes increasing values and reports each write set() acknowledged; it is killed at a
// random moment. Every acknowledged value must be there afterwards and the file must be sound.
TEST_F(PrefsTest, AcknowledgedWritesSurviveSigkill) {
  constexpr int kKeys = 5;
  constexpr int kRounds = 6;
  const unsigned seed = std::random_device{}();
  // The delays differ from run to run; a failure prints the seed so that they can be repeated.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(0, 40);

  std::map<int, int32_t> lastAcked;  // key index -> last acknowledged value
  int32_t highestPossible = -1;      // the newest value any round may have committed
  bool anyAcked = false;
  // The rounds share one file, so each child opens whatever the previous kill left behind.
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      try {
        auto p = Prefs::open(path_);
        // Round 2 starts at 20,000,000, for example. Values therefore keep rising across rounds as
        // long as a child writes fewer than ten million, and the comparisons at the end depend on
        // that.
        for (int32_t v = round * 10'000'000;; ++v) {
          if (!p->setInt("k" + std::to_string(v % kKeys), v)) _exit(3);
          // Reported only once setInt has returned true. Writes this small reach a pipe in one
          // piece, so the parent never reads half a number.
          if (write(fds[1], &v, sizeof v) != sizeof v) _exit(4);
        }
      } catch (...) {
        _exit(2);  // never back into the test runner
      }
    }
    // With this end left open in the parent, the read loop below would never see the end of the
    // pipe.
    close(fds[1]);
    pollfd firstAck{fds[0], POLLIN, 0};
    // Also returns when the child exits early, which the status check then catches.
    poll(&firstAck, 1, 10'000);  // the kill should land among the writes, not before the first
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself, status " << status;
    int32_t inFlight = round * 10'000'000;  // the write after the last acknowledged one
    int32_t v = 0;
    // Reports already in the pipe outlive the child, so they can be collected after the kill.
    while (read(fds[0], &v, sizeof v) == sizeof v) {
      lastAcked[v % kKeys] = v;
      // The next value may have reached the file without being reported. If 20,000,007 was the
      // last report, k2 must hold at least that, while k3 may hold 20,000,008 although only
      // 20,000,003 was acknowledged.
      inFlight = v + 1;
      anyAcked = true;
    }
    close(fds[0]);
    highestPossible = std::max(highestPossible, inFlight);
  }
  ASSERT_TRUE(anyAcked) << "no write was acknowledged in any round";

  auto p = open();
  EXPECT_EQ(p->movedAside(), "");
  for (auto& [k, acked] : lastAcked) {
    // -1 is below every value written, so a lost key fails the first comparison.
    int32_t stored = p->getInt("k" + std::to_string(k), -1);
    // Only the write in flight at a kill may be newer than its acknowledgement.
    EXPECT_GE(stored, acked) << "key k" << k;
    EXPECT_LE(stored, highestPossible) << "key k" << k;
  }
  // Closes the store before the check opens its own connection.
  p.reset();
  EXPECT_EQ(quickCheck(), "ok");
}

}  // namespace
}  // namespace engine
