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
  /// is started, so the log keeps at most about twice that. Warning and error lines reach the file
  /// at once; info lines when the frame ends (flush()), or sooner once a buffer's worth is waiting.
  static constexpr long kLogRotateBytes = 1 << 20;
  bool openLogFile(const std::string& path, std::string* why = nullptr);
  void setStdout(bool on) { stdout_ = on; }
  /// Writes out the info lines still waiting for the log file. The runtime does it at the end of
  /// every frame; closing the console does it too.
  void flush();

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
  bool fileBehind_ = false;  ///< lines written to file_ but not flushed
  void rotateLocked();
  /// The captured lines: their texts one after another in one string, so a line costs no
  /// allocation of its own.
  struct Captured {
    LogLevel level;
    size_t offset, size;  ///< in capturedText_
  };
  std::vector<Captured> captured_;
  std::string capturedText_;
  std::string_view textOf(const Captured& c) const { return std::string_view(capturedText_).substr(c.offset, c.size); }
};

}  // namespace engine
