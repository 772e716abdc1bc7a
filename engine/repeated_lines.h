#pragma once
// Print-once for error lines that would repeat every frame (a wiring fault inside an update):
// the first two lines of a run are written (two in a row tell the reader it repeats), the rest
// only counted, and when the run ends (a second of frames goes by without the line) one more
// line says how often it came again.
#include <cstdint>
#include <functional>
#include <string>
#include <map>

namespace engine {

class RepeatedLines {
 public:
  /// Sink for the closing line of a run: the line and how many of its repeats were held back.
  using Write = std::function<void(const std::string& line, uint64_t repeats)>;

  /// A run lasts while its line comes again within this many frames of the last time.
  static constexpr uint64_t kGapFrames = 60;
  /// Lines of a run written before the rest are held back.
  static constexpr uint64_t kWritten = 2;

  /// True when `line`, met in frame `frame`, is to be written now: it starts a run or is among
  /// its first kWritten lines. False counts it as held back.
  bool admit(const std::string& line, uint64_t frame);
  /// At the end of frame `frame`: ends every run whose line has not come for kGapFrames frames,
  /// calling `write` for those that repeated (in the order of their lines).
  void endFrame(uint64_t frame, const Write& write);
  /// Ends every run (the runtime is going away).
  void endAll(const Write& write);
  /// The text of a run's closing line.
  static std::string closingLine(const std::string& line, uint64_t repeats);

 private:
  struct Run {
    uint64_t lastFrame = 0;
    uint64_t seen = 0;
  };
  std::map<std::string, Run> runs_;
};

}  // namespace engine
