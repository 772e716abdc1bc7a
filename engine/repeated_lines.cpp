/*
 * Counts repeats of the same line in runs: admit lets the first two through and counts them all,
 * while endFrame and endAll close runs and report the count beyond two.
 */
#include "engine/repeated_lines.h"

namespace engine {

bool RepeatedLines::admit(const std::string& line, uint64_t frame) {
  Run& run = runs_[line];
  run.lastFrame = frame;
  return ++run.seen <= kWritten;
}

void RepeatedLines::endFrame(uint64_t frame, const Write& write) {
  if (runs_.empty()) return;
  for (auto it = runs_.begin(); it != runs_.end();) {
    // A line last met in frame 100 keeps its run through frame 159; at 160 it ends.
    if (it->second.lastFrame + kGapFrames > frame) {
      ++it;
      continue;
    }
    if (it->second.seen > kWritten) write(it->first, it->second.seen - kWritten);
    it = runs_.erase(it);
  }
}

void RepeatedLines::endAll(const Write& write) {
  for (auto& [line, run] : runs_)
    if (run.seen > kWritten) write(line, run.seen - kWritten);
  runs_.clear();
}

std::string RepeatedLines::closingLine(const std::string& line, uint64_t repeats) {
  return line + " (repeated " + std::to_string(repeats) + (repeats == 1 ? " more time)" : " more times)");
}

}  // namespace engine
