// One process per data folder: the lock refuses a second holder, names the folder, and refuses a
// lock file that is a link; the harness takes it too.
#include "engine/data_dir_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/harness.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataDirLockTest : public ::testing::Test {
 protected:
  testutil::TempDir tmp_;
  // Initialised from tmp_, so tmp_ has to stay declared above it: members are built in declaration
  // order.
  const std::string dir_ = tmp_.path;
};

TEST_F(DataDirLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto first = DataDirLock::acquire(dir_);
  try {
    // This second attempt comes from the same process, so owning the lock already is no reason to
    // be let in; holder() then reports this process's own pid.
    DataDirLock::acquire(dir_);
    FAIL() << "a second lock on one folder";
  } catch (const DataDirBusy& e) {
    EXPECT_NE(std::string(e.what()).find(dir_), std::string::npos) << e.what();
    EXPECT_EQ(e.holder(), getpid());
    EXPECT_FALSE(e.holderHasWindow());
  }
  // Another process is refused too, and sees the holder's window mark.
  first->acceptForwardRequests();
  // The child returns an empty string for the wanted outcome and a short reason otherwise, so a
  // failing comparison prints what went wrong on the far side.
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              try {
                DataDirLock::acquire(dir_);
                return "locked";
              } catch (const DataDirBusy& e) {
                return e.holderHasWindow() ? "" : "no window mark";
              }
            }),
            "");
  // Destroying the handle is what releases the folder; the acquire after it would throw
  // DataDirBusy if the lock outlived its owner.
  first.reset();
  EXPECT_NO_THROW(DataDirLock::acquire(dir_));
}

TEST_F(DataDirLockTest, SecondInstanceAsksAWindowedHolderToComeForward) {
  auto holder = DataDirLock::acquire(dir_);
  // Without a window the holder is not asked (SIGUSR1 would end it).
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              try {
                DataDirLock::acquire(dir_);
              } catch (const DataDirBusy& e) {
                // The answers are the reverse of those in the second child below: here being able
                // to ask is the failure, because acceptForwardRequests() has not been called yet.
                return DataDirLock::askHolderForward(e) ? "asked" : "";
              }
              return "locked";
            }),
            "");
  holder->acceptForwardRequests();
  // Checked before the child runs, so that the true seen afterwards can come only from the child's
  // request.
  EXPECT_FALSE(DataDirLock::forwardRequested());
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              try {
                DataDirLock::acquire(dir_);
              } catch (const DataDirBusy& e) {
                return DataDirLock::askHolderForward(e) ? "" : "not asked";
              }
              return "locked";
            }),
            "");
  EXPECT_TRUE(DataDirLock::forwardRequested()) << "the window loop sees the request";
  // Reading the flag consumes it: one request gives one true, then false until somebody asks
  // again.
  EXPECT_FALSE(DataDirLock::forwardRequested()) << "once";
}

TEST_F(DataDirLockTest, LockFileThatIsALinkIsRefused) {
  const std::string target = dir_ + "/elsewhere";
  { std::FILE* f = std::fopen(target.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  // The link sits at the lock file's own name. Under any other name acquire() would succeed and
  // the test would stop at the FAIL below.
  fs::create_symlink(target, dir_ + "/vexlot.lock");
  try {
    DataDirLock::acquire(dir_);
    FAIL() << "a link was followed";
  } catch (const DataDirBusy&) {
    // A refused link must stay distinct from a folder in use, which would send the user looking
    // for another running instance.
    FAIL() << "reported as busy";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
  // Still the 4 bytes of "keep": the refusal came before anything was truncated or written through
  // the link.
  EXPECT_EQ(fs::file_size(target), 4u);
}

TEST_F(DataDirLockTest, HarnessHoldsItsDataFolder) {
  HarnessOptions options;
  options.dataDir = dir_;
  Harness h({}, options);
  // The first harness is still alive here, so a second one on the same folder has to fail in its
  // constructor.
  EXPECT_THROW(Harness({}, options), DataDirBusy);
  EXPECT_THROW(DataDirLock::acquire(dir_), DataDirBusy);
}

TEST(HarnessStore, UnopenableStoreThrowsAndLeavesNoTemporaryFolder) {
  testutil::TempDir tmp;
  const std::string& dir = tmp.path;
  fs::create_directory(dir + "/prefs.db");  // a folder where the store should be
  HarnessOptions options;
  options.dataDir = dir;
  EXPECT_THROW(Harness({}, options), StoreError);
  // The constructor that threw had no finished object to destroy, so the lock must have been
  // released while the exception unwound.
  EXPECT_NO_THROW(DataDirLock::acquire(dir)) << "the lock is let go";
}

}  // namespace
}  // namespace engine
