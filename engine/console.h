#pragma once
// The console: one line per message to stdout, a log file and an in-memory capture.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// The game's switch. While off, info and warning lines are dropped; error lines still go out
  /// because they report faults of the scene set-up, not game chatter.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  void log(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);
  /// A warning the player must see (progress that is not being saved): written as warning()
  /// writes it, and to the terminal (stderr) also while the terminal is off for game lines.
  void notice(std::string_view text);

  /// Opens (appends to) a log file; returns false when it cannot, with the reason in `why` when
  /// given, else in a warning line. A symbolic link at `path` is refused, never followed. Once the
  /// file reaches kLogRotateBytes it becomes "<path>.1" (replacing an older one) and a fresh file
  /// is started, so the log keeps at most about twice that.
  static constexpr long kLogRotateBytes = 1 << 20;
  bool openLogFile(const std::string& path, std::string* why = nullptr);
  void setStdout(bool on) { stdout_ = on; }

  /// What was written since the last clear (the newest lines, at most about kCaptureLimit), for
  /// tests and the harness. Safe from any thread.
  static constexpr size_t kCaptureLimit = 50000;
  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  bool contains(std::string_view text) const;
  size_t count(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> enabled_{true};  // read by writers on any thread
  bool stdout_ = true;
  std::FILE* file_ = nullptr;
  std::string filePath_;
  long fileBytes_ = 0;
  void rotateLocked();
  std::vector<LogLine> captured_;
};

}  // namespace engine
