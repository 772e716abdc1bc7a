// The log file: links and other non-regular files are refused, and it rotates at its size limit
// keeping one old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/console.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { console_.setStdout(false); }
  testutil::TempDir tmp_;
  // log_ is built from dir_ and dir_ from tmp_, so the order of these declarations matters.
  const std::string dir_ = tmp_.path, log_ = dir_ + "/vexlot.log";
  Console console_;
};

TEST_F(LogFileTest, LinksAndNonRegularFilesAreRefused) {
  const std::string target = dir_ + "/other-app.log";
  { std::ofstream(target) << "theirs\n"; }
  // make() puts the obstacle at log_ itself, so each case meets a different kind of file under the
  // same name.
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"link to a file", [&] { fs::create_symlink(target, log_); }, "symbolic link"},
      {"dangling link", [&] { fs::create_symlink(dir_ + "/nowhere", log_); }, "symbolic link"},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(log_.c_str(), 0644), 0); }, "not a regular file"},
      {"folder", [&] { fs::create_directory(log_); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all deletes a link and not what it points to, so the target survives from case to
    // case.
    fs::remove_all(log_);
    c.make();
    std::string why;
    EXPECT_FALSE(console_.openLogFile(log_, &why));
    // The folder case has an empty reason, which find() matches in any text: there only the
    // refusal counts, not its wording.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // Logged after a failed open: the line must not reach the target, which is compared once the
    // loop is done.
    console_.log("a line");
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs\n");
  // An open that creates missing files would have followed the dangling link and made this one.
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
}

TEST_F(LogFileTest, RotatesAtItsLimitKeepingOneOldFile) {
  { std::ofstream(log_) << "from an earlier run\n"; }
  ASSERT_TRUE(console_.openLogFile(log_));
  const std::string line(999, 'x');  // 1000 bytes with the newline
  // Enough 1000-byte lines for three times the limit, so the log rotates more than once and an
  // older .1 has to be replaced.
  const long lines = 3 * Console::kLogRotateBytes / 1000;
  for (long i = 0; i < lines; ++i) console_.log(line);
  EXPECT_LE(fs::file_size(log_), static_cast<uintmax_t>(Console::kLogRotateBytes));
  EXPECT_GE(fs::file_size(log_ + ".1"), static_cast<uintmax_t>(Console::kLogRotateBytes));
  // A file may pass the limit by the line that crosses it; 1100 leaves room for one 1000-byte line
  // and a little more.
  EXPECT_LE(fs::file_size(log_ + ".1"), static_cast<uintmax_t>(Console::kLogRotateBytes) + 1100);
  EXPECT_FALSE(fs::exists(log_ + ".2"));
  int files = 0;
  // is_regular_file() adds 0 or 1, so this counts files under any name and would also catch a
  // rotated copy called something other than .2.
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);

  // A log already past the limit is rotated when it is opened.
  Console again;
  again.setStdout(false);
  { std::ofstream(log_, std::ios::app) << std::string(Console::kLogRotateBytes, 'y'); }
  // The file was filled through a separate stream, so the new console can learn its size only from
  // the file itself when opening it.
  ASSERT_TRUE(again.openLogFile(log_));
  EXPECT_EQ(fs::file_size(log_), 0u);
}

}  // namespace
}  // namespace engine
