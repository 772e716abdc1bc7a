/*
 * Scans marked-up text once from left to right, with a stack of open sizes whose top applies to
 * the characters being gathered. Characters collect in a pending string that becomes a run
 * whenever a recognised tag changes the stack, and once more at the end.
 */
#include "engine/ui/text_markup.h"

#include <charconv>

namespace engine {

namespace {

constexpr std::string_view kOpen = "<size=";
constexpr std::string_view kClose = "</size>";

// A well-formed opening tag at the start of s: its size and length. False otherwise.
bool openTag(std::string_view s, int& size, size_t& length) {
  if (!s.starts_with(kOpen)) return false;
  size_t end = s.find('>', kOpen.size());
  if (end == std::string_view::npos || end == kOpen.size()) return false;
  const char* first = s.data() + kOpen.size();
  const char* last = s.data() + end;
  int value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Digits must reach right up to the '>': "12px" stops early, and a number too large for int sets
  // ec. Both leave the tag as text.
  if (ec != std::errc() || ptr != last || value <= 0) return false;
  size = value;
  length = end + 1;
  return true;
}

}  // namespace

std::vector<TextRun> parseTextMarkup(std::string_view text, int baseSize) {
  std::vector<TextRun> runs;
  std::vector<int> open;
  std::string pending;
  auto currentSize = [&] { return open.empty() ? baseSize : open.back(); };
  auto flush = [&] {
    if (pending.empty()) return;
    if (!runs.empty() && runs.back().size == currentSize())
      runs.back().text += pending;
    else
      runs.push_back({pending, currentSize()});
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::string_view rest = text.substr(i);
      int size = 0;
      size_t length = 0;
      if (openTag(rest, size, length)) {
        // Flush before touching the stack, because the pending characters belong to the size in
        // force before this tag.
        flush();
        open.push_back(size);
        i += length;
        continue;
      }
      if (!open.empty() && rest.starts_with(kClose)) {
        flush();
        open.pop_back();
        i += kClose.size();
        continue;
      }
    }
    // An unrecognised '<' lands here too and is copied alone; scanning resumes at the next
    // character.
    pending += text[i++];
  }
  flush();
  return runs;
}

}  // namespace engine
