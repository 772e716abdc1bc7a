// One process per data folder: the lock refuses a second holder, names the folder, holds however
// the lock file is tampered with, refuses a lock file that is a link; the harness takes it too.
#include "engine/data_dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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
    DataDirLock::acquire(dir_);
    FAIL() << "a second lock on one folder";
  } catch (const DataDirBusy& e) {
    EXPECT_NE(std::string(e.what()).find(dir_), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::to_string(getpid())), std::string::npos) << e.what();
    EXPECT_EQ(e.holder(), getpid());
  }
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              try {
                DataDirLock::acquire(dir_);
                return "locked";
              } catch (const DataDirBusy&) {
                return "";
              }
            }),
            "");
  first.reset();
  EXPECT_FALSE(fs::exists(dir_ + "/vexlot.lock")) << "a normal exit leaves no lock file behind";
  EXPECT_NO_THROW(DataDirLock::acquire(dir_));
}

// The lock is on the folder itself: deleting or rewriting the lock file lets nobody in.
TEST_F(DataDirLockTest, DeletingTheLockFileDoesNotFreeTheFolder) {
  auto holder = DataDirLock::acquire(dir_);
  ASSERT_TRUE(fs::remove(dir_ + "/vexlot.lock"));
  EXPECT_EQ(testutil::inChild([&]() -> std::string {
              try {
                DataDirLock::acquire(dir_);
                return "a second holder got in";
              } catch (const DataDirBusy&) {
                return "";
              }
            }),
            "");
}

// A second instance reaches the holder through the FIFO the holder made, never by a signal to a
// process id written in a file: a process named there is left alone.
TEST_F(DataDirLockTest, SecondInstanceAsksAWindowedHolderToComeForwardThroughItsFifo) {
  auto holder = DataDirLock::acquire(dir_);
  pid_t bystander = fork();
  ASSERT_GE(bystander, 0);
  if (bystander == 0) {
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  { std::FILE* f = std::fopen((dir_ + "/vexlot.lock").c_str(), "w"); std::fprintf(f, "%d window\n", bystander); std::fclose(f); }
  auto askFromAnotherProcess = [&] {
    return testutil::inChild([&]() -> std::string {
      try {
        DataDirLock::acquire(dir_);
      } catch (const DataDirBusy& e) {
        return DataDirLock::askHolderForward(e) ? "asked" : "not asked";
      }
      return "locked";
    });
  };
  EXPECT_EQ(askFromAnotherProcess(), "not asked") << "a holder without a window takes no requests";
  ASSERT_TRUE(holder->acceptForwardRequests());
  EXPECT_FALSE(DataDirLock::forwardRequested());
  EXPECT_EQ(askFromAnotherProcess(), "asked");
  EXPECT_TRUE(DataDirLock::forwardRequested()) << "the window loop sees the request";
  EXPECT_FALSE(DataDirLock::forwardRequested()) << "once";
  int status = 0;
  EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0) << "the process named in the lock file was signalled";
  kill(bystander, SIGKILL);
  waitpid(bystander, &status, 0);
  holder.reset();
  EXPECT_FALSE(fs::exists(dir_ + "/vexlot.front"));
}

// A FIFO left by a holder that was killed is replaced, and a planted one of another kind is not
// written to.
TEST_F(DataDirLockTest, LeftoverOrForeignFrontChannelIsNotTrusted) {
  ASSERT_EQ(mkfifo((dir_ + "/vexlot.front").c_str(), 0600), 0);
  {
    auto holder = DataDirLock::acquire(dir_);
    ASSERT_TRUE(holder->acceptForwardRequests());
    EXPECT_FALSE(DataDirLock::forwardRequested());
  }
  { std::FILE* f = std::fopen((dir_ + "/vexlot.front").c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  auto holder = DataDirLock::acquire(dir_);
  try {
    DataDirLock::acquire(dir_);
  } catch (const DataDirBusy& e) {
    EXPECT_FALSE(DataDirLock::askHolderForward(e));
  }
  EXPECT_EQ(fs::file_size(dir_ + "/vexlot.front"), 4u);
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
