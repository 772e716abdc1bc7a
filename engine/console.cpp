#include "engine/console.h"

namespace engine {

Console::Console() = default;

Console::~Console() {
  if (file_) std::fclose(file_);
}

static const char* prefixOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

void Console::write(LogLevel level, std::string_view text) {
  if (!enabled_ && level != LogLevel::Error) return;
  std::lock_guard lock(mutex_);
  // A long session must not grow without end: past the limit the older half goes.
  if (captured_.size() >= kCaptureLimit) captured_.erase(captured_.begin(), captured_.begin() + kCaptureLimit / 2);
  captured_.push_back({level, std::string(text)});
  const char* prefix = prefixOf(level);
  if (stdout_) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(out);
  }
  if (file_) {
    std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(file_);
  }
}

bool Console::openLogFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    warning("cannot open log file " + path);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

std::vector<LogLine> Console::lines() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

std::vector<std::string> Console::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(captured_.size());
  for (auto& l : captured_) out.push_back(l.text);
  return out;
}

bool Console::contains(std::string_view text) const { return count(text) > 0; }

size_t Console::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& l : captured_)
    if (l.text == text) ++n;
  return n;
}

void Console::clear() {
  std::lock_guard lock(mutex_);
  captured_.clear();
}

}  // namespace engine
