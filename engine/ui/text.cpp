/*
 * Reads alignment names from JSON, keeps a label's parsed runs cached until its text or font size
 * changes, and gathers the set of extra characters in one process-wide string.
 */
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

void FieldCodec<TextAlignment>::read(TextAlignment& f, const nlohmann::json& j, FieldContext&) {
  static constexpr const char* kExpected =
      "an alignment \"<top|middle|bottom>-<left|center|right>\", such as \"middle-center\"";
  detail::expect(j.is_string(), kExpected);
  std::string s = j.get<std::string>();
  size_t dash = s.find('-');
  if (dash == std::string::npos) throw FieldError(std::string("expected ") + kExpected);
  // Splits at the first dash, so "top-left-x" gives "left-x" as the horizontal part and is
  // rejected.
  std::string v = s.substr(0, dash), h = s.substr(dash + 1);
  TextAlignment a;
  if (v == "top")
    a.vertical = VerticalAlign::Top;
  else if (v == "middle")
    a.vertical = VerticalAlign::Middle;
  else if (v == "bottom")
    a.vertical = VerticalAlign::Bottom;
  else
    throw FieldError(std::string("expected ") + kExpected);
  if (h == "left")
    a.horizontal = HorizontalAlign::Left;
  else if (h == "center")
    a.horizontal = HorizontalAlign::Center;
  else if (h == "right")
    a.horizontal = HorizontalAlign::Right;
  else
    throw FieldError(std::string("expected ") + kExpected);
  // Assigned only once both halves are known, so a throw above leaves the field as it was.
  f = a;
}

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  runsDirty_ = true;
}

const std::vector<TextRun>& Text::runs() const {
  // fontSize is a public field with no setter to mark the runs dirty, so its value at the last
  // parse is compared instead.
  if (runsDirty_ || runsSize_ != fontSize) {
    runs_ = parseTextMarkup(text_, fontSize);
    runsSize_ = fontSize;
    runsDirty_ = false;
  }
  return runs_;
}

std::string Text::plainText() const {
  std::string out;
  for (const TextRun& r : runs()) out += r.text;
  return out;
}

namespace {

std::string& addedCharacters() {
  static std::string added;
  return added;
}

// The length of the UTF-8 sequence led by `lead`; 1 for a byte that leads none.
size_t sequenceLength(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

void addTextCharacters(std::string_view utf8) {
  std::string& added = addedCharacters();
  for (size_t i = 0; i < utf8.size();) {
    // The lead byte 0xC3 gives 2, so both bytes of "é" are taken as one; the minimum keeps a
    // sequence cut off at the end of the input within bounds.
    const size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view one = utf8.substr(i, n);
    if (added.find(one) == std::string::npos) added.append(one);
    i += n;
  }
}

const std::string& textCharacters() { return addedCharacters(); }

}  // namespace engine
