// The log file: links and other non-regular files are refused, it rotates at its size limit
// keeping one old file, and info lines reach it once a frame; the in-memory capture keeps the
// newest lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/console.h"
#include "engine/harness.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a console with no log file open yet. Members are built in the
// order declared: dir_ and log_ need tmp_ first, and console_, being last, is destroyed before the
// folder object.
class LogFileTest : public ::testing::Test {
 protected:
  // The rotation and capture tests write thousands of lines that would otherwise flood the test
  // output.
  void SetUp() override { console_.setStdout(false); }
  testutil::TempDir tmp_;
  const std::string dir_ = tmp_.path, log_ = dir_ + "/vexlot.log";
  Console console_;
};

TEST_F(LogFileTest, LinksAndNonRegularFilesAreRefused) {
  const std::string target = dir_ + "/other-app.log";
  { std::ofstream(target) << "theirs\n"; }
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
    // Clears what the last case made. remove_all deletes a link itself and does not follow it, so
    // the target file survives for the final check.
    fs::remove_all(log_);
    c.make();
    std::string why;
    EXPECT_FALSE(console_.openLogFile(log_, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // Logged after the refusal: had the console kept the path, this line could end up in the
    // target or create the file the dangling link names.
    console_.log("a line");
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs\n");
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
}

TEST_F(LogFileTest, RotatesAtItsLimitKeepingOneOldFile) {
  { std::ofstream(log_) << "from an earlier run\n"; }
  ASSERT_TRUE(console_.openLogFile(log_));
  const std::string line(999, 'x');  // 1000 bytes with the newline
  // Three times the limit forces more than one rotation, so an existing ".1" has to be replaced
  // and no ".2" may appear.
  const long lines = 3 * Console::kLogRotateBytes / 1000;
  for (long i = 0; i < lines; ++i) console_.log(line);
  EXPECT_LE(fs::file_size(log_), static_cast<uintmax_t>(Console::kLogRotateBytes));
  // Rotation waits until the limit is reached, so the old file is at least that long. The 1100
  // bytes allowed below leave room for the 1000-byte line that crosses it, with a little to spare.
  EXPECT_GE(fs::file_size(log_ + ".1"), static_cast<uintmax_t>(Console::kLogRotateBytes));
  EXPECT_LE(fs::file_size(log_ + ".1"), static_cast<uintmax_t>(Console::kLogRotateBytes) + 1100);
  EXPECT_FALSE(fs::exists(log_ + ".2"));
  int files = 0;
  // Counts the whole folder, so a rotated file under an unexpected name would be noticed too.
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);

  // A log already past the limit is rotated when it is opened.
  Console again;
  again.setStdout(false);
  { std::ofstream(log_, std::ios::app) << std::string(Console::kLogRotateBytes, 'y'); }
  ASSERT_TRUE(again.openLogFile(log_));
  // Already empty before any line is logged: opening alone moved the old content away.
  EXPECT_EQ(fs::file_size(log_), 0u);
}

// Opens the file afresh on each call, so it sees what the console has written out and not what it
// still holds. A file that cannot be opened reads as empty.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LogFileTest, InfoLinesReachTheFileWhenTheFrameEndsWarningsAndErrorsAtOnce) {
  // The console of a harness is used here, not console_, because the test needs frames that end.
  Harness h;
  ASSERT_TRUE(h.console().openLogFile(log_));
  h.console().log("Car encountered an obstacle at waypoint 2");
  // The same text twice on purpose: both copies must appear in the file, not one line with a
  // count.
  h.console().log("Car encountered an obstacle at waypoint 2");
  EXPECT_EQ(fileText(log_), "") << "info lines wait for the end of the frame";
  h.stepFrames(1);
  EXPECT_EQ(fileText(log_), "Car encountered an obstacle at waypoint 2\nCar encountered an obstacle at waypoint 2\n");
  h.console().log("merlo");
  // No frame runs between these two calls and the check, so the error itself must write out the
  // waiting info line, ahead of its own.
  h.console().error("boom");
  EXPECT_EQ(fileText(log_), "Car encountered an obstacle at waypoint 2\nCar encountered an obstacle at waypoint 2\nmerlo\nerror: boom\n")
      << "an error takes the lines before it along";
  h.console().log("last words");
  h.console().warning("careful");
  EXPECT_NE(fileText(log_).find("last words\nwarning: careful\n"), std::string::npos);
}

TEST_F(LogFileTest, TheCaptureKeepsTheNewestLinesPastItsLimit) {
  // One and a half times the limit, so old lines must be dropped; the extra 7 keeps the end off a
  // round boundary.
  const size_t written = Console::kCaptureLimit + Console::kCaptureLimit / 2 + 7;
  for (size_t i = 0; i < written; ++i) {
    if (i % 1000 == 999)
      console_.warning("line " + std::to_string(i));
    else
      console_.log("line " + std::to_string(i));
  }
  const std::vector<LogLine> lines = console_.lines();
  ASSERT_FALSE(lines.empty());
  // An upper bound, not an exact size: the capture may hold fewer lines than its limit.
  ASSERT_LE(lines.size(), Console::kCaptureLimit);
  EXPECT_EQ(lines.back().text, "line " + std::to_string(written - 1));
  const size_t first = written - lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].text, "line " + std::to_string(first + i));
    ASSERT_EQ(lines[i].level, (first + i) % 1000 == 999 ? LogLevel::Warning : LogLevel::Info) << lines[i].text;
  }
  EXPECT_EQ(console_.count("line " + std::to_string(written - 2)), 1u);
  // The numbers have no leading zeros, so this text can match the very first line and no later
  // one.
  EXPECT_FALSE(console_.contains("line 0"));
  // Cleared after lines were dropped, so the capture must also start cleanly from that state.
  console_.clear();
  console_.log("after");
  EXPECT_EQ(console_.texts(), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace engine
