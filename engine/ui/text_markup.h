#pragma once
// Inline size markup of UI text: "Coins <size=60>1500</size> $".
//
// Rules:
//   <size=N>   (N a positive whole number) starts a run of size N; tags nest.
//   </size>    ends the innermost open size tag.
//   An open tag still open at the end applies to the rest of the text.
//   Anything else in angle brackets (other tags, </size> with nothing open, <size=x>, <size=0>,
//   a lone "<") is ordinary text and appears as written.
// Adjacent runs of equal size are merged and empty runs dropped, so plain text is one run.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
  std::string text;
  int size = 0;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Splits marked-up text into runs; text outside any size tag gets baseSize.
std::vector<TextRun> parseTextMarkup(std::string_view text, int baseSize);

}  // namespace engine
