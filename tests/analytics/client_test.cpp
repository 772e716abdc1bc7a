// The local analytics client: its name rule, batches that reach the store, events held until
// collection is on, and a store that is damaged, full, read-only or killed mid-write.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "client_fixture.h"
#include "tests/support/child_process.h"

namespace analyticstest {
namespace {

using sdk::analytics::sandbox::LocalClient;

TEST_F(ClientTest, NamesOutsideTheRuleAreDroppedWithOneWarningEach) {
  const std::string forty(40, 'a');
  const std::vector<std::string> kept = {"_Startlevel_3", "FB_World1Level_3_Start", forty, "x"};
  // One name for each way to break the rule: empty, 41 characters, a space, a dash, bytes outside
  // ASCII, a line break. The warnings are checked by index below, so the order matters.
  const std::vector<std::string> dropped = {"", forty + "b", "two words", "dash-ed", "caf\xc3\xa9", "line\nbreak"};
  {
    auto c = client();
    for (const auto& n : dropped) c->logEvent(n);
    for (const auto& n : kept) c->logEvent(n);
    ASSERT_TRUE(c->flushAndWait());
  }
  std::vector<std::string> stored = namesOf(readStore(storePath()));
  // Compared as multisets, so the order of the rows is not part of this check but a name stored
  // twice would fail.
  EXPECT_EQ(std::multiset<std::string>(stored.begin(), stored.end()), std::multiset<std::string>(kept.begin(), kept.end()));
  std::vector<std::string> w = warnings();
  ASSERT_EQ(w.size(), dropped.size());
  EXPECT_NE(w[2].find("'two words'"), std::string::npos) << w[2];
  EXPECT_NE(w[5].find("'line?break'"), std::string::npos) << "control characters are not echoed: " << w[5];
}

TEST_F(ClientTest, BatchesReachTheStoreWithoutAFlushAndAtExit) {
  auto c = client();
  c->logEvent("first");
  c->logEvent("second");
  // No flush: the writer commits on its own within its window.
  bool committed = false;
  // Polls for at least two seconds, reading through a second connection while the client is still
  // open.
  for (int i = 0; i < 400 && !committed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    committed = readStore(storePath()).size() == 2;
  }
  EXPECT_TRUE(committed);
  for (int i = 0; i < 500; ++i) c->logEvent("later");
  c.reset();  // exit commits what is queued
  std::vector<Row> rows = readStore(storePath());
  ASSERT_EQ(rows.size(), 502u);
  // Numbers run from 1 to 502 without a gap, across the events committed by the window and those
  // committed at exit.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].seq, static_cast<int64_t>(i + 1));
  EXPECT_EQ(rows.front().runId, rows.back().runId);
  EXPECT_TRUE(warnings().empty());
}

// Making a client does not wait for its store (the game makes one before its first frame): with
// another program holding the file's write lock, the client is made and takes events at once, and
// they are all written once the lock is let go.
TEST_F(ClientTest, MakingAClientDoesNotWaitForItsStore) {
  client()->logEvent("earlier");  // the store exists
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; CREATE TABLE held (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    auto c = client();  // its open waits on the lock, on the writer's thread
    for (const char* n : {"a", "b", "c"}) c->logEvent(n);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(c->flushAndWait());
    EXPECT_TRUE(c->storeOpen());
  }
  sqlite3_close(other);
  std::vector<std::string> names = namesOf(readStore(storePath()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "earlier"}));
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

TEST_F(ClientTest, EventsWaitForCollectionAndGoWhenItIsSwitchedOff) {
  auto o = options();
  o.heldBeforeCollection = 3;
  // Built directly, because the fixture's client() would switch collection on at once.
  LocalClient c(o);
  for (const char* n : {"a", "b", "c", "d"}) c.logEvent(n);  // d is beyond what is held
  // The flush succeeds although events are still held; they are not in the store until collection
  // is on.
  ASSERT_TRUE(c.flushAndWait());
  EXPECT_TRUE(readStore(storePath()).empty());
  c.setAnalyticsCollectionEnabled(true);
  c.logEvent("e");
  ASSERT_TRUE(c.flushAndWait());
  EXPECT_EQ(namesOf(readStore(storePath())), (std::vector<std::string>{"a", "b", "c", "e"}));
  c.setAnalyticsCollectionEnabled(false);
  c.logEvent("f");
  // Switching off twice and then on must not bring back "f", which was logged while collection was
  // off. The store stays at the four names from before.
  c.setAnalyticsCollectionEnabled(false);
  c.setAnalyticsCollectionEnabled(true);
  ASSERT_TRUE(c.flushAndWait());
  EXPECT_EQ(readStore(storePath()).size(), 4u);
}

TEST_F(ClientTest, DamagedStoreIsMovedAsideAndAFreshOneStarts) {
  // Text, and a file with the database header over pages of noise.
  for (const std::string& content : {std::string("not a database at all, just text"), std::string("SQLite format 3\0", 16)}) {
    // Each content starts in an empty folder with a cleared console, so the one file set aside and
    // the one warning belong to this round.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    console.clear();
    // The second content is 16 bytes long to keep the zero byte that ends the database header.
    std::ofstream(storePath()) << content << std::string(8192, '\xA5');
    {
      auto c = client();
      c->logEvent("after");
    }
    // The client went out of scope above, which committed the event before the store is read.
    EXPECT_EQ(namesOf(readStore(storePath())), std::vector<std::string>{"after"});
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find("analytics.db.corrupt-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("corrupt-"), std::string::npos) << warnings()[0];
  }
}

// A store that cannot be written loses events with one warning line, however many batches fail,
// and never stops the caller.
TEST_F(ClientTest, FullDiskOrReadOnlyFolderLosesEventsWithOneWarning) {
  {
    // Leaves a valid store with 200 rows, so the cases break one that is already in use.
    auto c = client();  // a store with some rows in it
    for (int i = 0; i < 200; ++i) c->logEvent("before");
  }
  struct Case {
    const char* name;
    std::function<void(ClientTest&)> breakIt;
  };
  const Case cases[] = {
      {"full disk", [](ClientTest& t) { testutil::limitFileSizeTo({t.storePath(), t.storePath() + "-wal"}); }},
      {"read-only folder",
       [](ClientTest& t) {
         // Permission bits do not hold root back, so without this step the folder would stay
         // writable when the tests run as root.
         testutil::dropRootFor(t.dir.string());
         std::filesystem::permissions(t.storePath(), std::filesystem::perms::owner_read);
         std::filesystem::permissions(t.dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       }},
      {"a file in place of the folder", [](ClientTest& t) { std::ofstream(t.dir / "file") << "x"; }},
  };
  for (const Case& c : cases) {
    // Runs in a child process so that file size limits and dropped rights do not reach the other
    // tests. Expectations that failed there would not count in the parent, so the child returns a
    // text instead, empty when all is well.
    std::string seen = testutil::inChild([&]() -> std::string {
      c.breakIt(*this);
      console.clear();
      auto o = options();
      // The path leads through a regular file, so no folder or store can be made there.
      if (std::string(c.name).find("a file") == 0) o.storePath = (dir / "file" / "analytics.db").string();
      auto cl = client(o);
      for (int batch = 0; batch < 5; ++batch) {
        for (int i = 0; i < 200; ++i) cl->logEvent("lost_" + std::to_string(i));
        // True means the batch was dealt with, not that it was stored; a false here would be a
        // caller left waiting.
        if (!cl->flushAndWait()) return "a batch was never done";
      }
      auto stats = cl->stats();
      // On the full disk some events may still fit before the limit is reached, so only the other
      // two cases demand that none is committed.
      if (stats.committed != 0 && std::string(c.name) != "full disk") return std::to_string(stats.committed) + " committed";
      if (stats.lost == 0) return "nothing lost";
      auto w = warnings();
      // Five batches of 200 events fail or partly fail, and they must share a single warning.
      if (w.size() != 1) return std::to_string(w.size()) + " warnings" + (w.empty() ? "" : ": " + w[0] + " / " + w.back());
      return "";
    });
    EXPECT_EQ(seen, "") << c.name;
  }
}

// A child logs events and reports each sequence number the store has committed; it is killed at a
// random moment. Every reported event is there once, the store opens clean, and a client started
// afterwards uploads each stored event once.
TEST_F(ClientTest, CommittedBatchesSurviveAKill) {
  const unsigned seed = std::random_device{}();
  // The seed is shown on failure, so the same delays can be set up again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(0, 60);
  std::map<std::string, int64_t> acked;  // run id -> highest committed seq reported
  // All rounds use the same store, so each later child opens what a killed one left behind.
  for (int round = 0; round < 5; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      try {
        auto o = options();
        o.console = nullptr;
        o.batchWindow = std::chrono::milliseconds(2);
        std::string run;
        // The callback reads run by reference. It is filled in before collection is switched on,
        // so no event can be committed and reported under an empty run id.
        o.onCommitted = [&](int64_t seq) {
          std::string line = run + " " + std::to_string(seq) + "\n";
          // The line is written only after the commit, so the parent never hears of an event that
          // was not committed. Lines this short go into a pipe whole or not at all.
          if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
        };
        LocalClient c(o);
        run = c.runId();
        c.setAnalyticsCollectionEnabled(true);
        for (int i = 0;; ++i) {
          c.logEvent("_Startlevel_" + std::to_string(i % 40));
          if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      } catch (...) {
        // Leaves at once, without returning into the child's copy of the test. The fixture's
        // destructor would otherwise delete the folder the parent still uses.
        _exit(2);
      }
    }
    // While the parent held its own write end open, the read loop below would never see the end of
    // the pipe.
    close(fds[1]);
    pollfd first{fds[0], POLLIN, 0};
    // Waits up to ten seconds for the first report, so the random delay counts from a moment when
    // something is known to be committed.
    poll(&first, 1, 10'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells the kill from the child's own exits with 2 or 4, which would mean that it failed
    // before.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    std::string text;
    char buf[4096];
    // What the child wrote before it died stays in the pipe and can still be read.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    std::istringstream lines(text);
    std::string run;
    int64_t seq;
    while (lines >> run >> seq) acked[run] = std::max(acked[run], seq);
  }
  // With no report at all, the loop over the acknowledged runs would pass without checking
  // anything.
  ASSERT_FALSE(acked.empty());

  std::vector<Row> rows = readStore(storePath());
  std::map<std::string, std::set<int64_t>> stored;
  for (const Row& r : rows) EXPECT_TRUE(stored[r.runId].insert(r.seq).second) << "stored twice: " << r.runId << " " << r.seq;
  // If 120 was the highest number reported for a run, all of 1 to 120 must be stored. More may be
  // there, since the kill can fall between a commit and its report.
  for (auto& [run, last] : acked)
    for (int64_t s = 1; s <= last; ++s) ASSERT_TRUE(stored[run].count(s)) << run << " " << s << " of " << last;

  // Restart with an upload that records what it is sent.
  std::mutex m;
  std::multiset<std::string> sent;
  auto o = options();
  // Nothing connects to this endpoint: the transport below ignores the address and answers 200
  // itself.
  o.uploadEndpoint = "http://127.0.0.1:9/";
  o.transport = [&](const std::string&, const std::string& body, const std::atomic<bool>&) {
    std::lock_guard lock(m);
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) sent.insert(line);
    return sdk::analytics::sandbox::PostResult{200, ""};
  };
  {
    // No event is logged here, so whatever is sent was left in the store by the killed children.
    auto c = client(o);
    EXPECT_TRUE(c->waitUploaded(std::chrono::seconds(30)));
  }
  EXPECT_TRUE(warnings().empty()) << warnings()[0];
  std::lock_guard lock(m);
  // Equal totals show that no row was left out, and the set on the next line that no line went
  // twice.
  EXPECT_EQ(sent.size(), rows.size());
  EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()).size(), sent.size()) << "an event was sent twice";
  // The store is read again because rows was taken before the upload and holds the old flags.
  for (const Row& r : readStore(storePath())) EXPECT_TRUE(r.uploaded);
}

}  // namespace
}  // namespace analyticstest
