#pragma once
// A text label: marked-up text (see text_markup.h), a base font size, colour, alignment, bold.
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_codec.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_markup.h"

namespace engine {

class TypeRegistry;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

/// Where the text block sits inside the element's rectangle.
struct TextAlignment {
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  friend bool operator==(const TextAlignment&, const TextAlignment&) = default;
};

/// Written as "<vertical>-<horizontal>": "top-left", "middle-center", "bottom-right", ...
template <>
struct FieldCodec<TextAlignment> {
  static void read(TextAlignment& f, const nlohmann::json& j, FieldContext&);
};

class Text : public Graphic {
 public:
  /// Editor field "fontSize": size of text outside any <size=N> tag.
  int fontSize = 36;
  /// Editor field "alignment".
  TextAlignment alignment;
  /// Editor field "bold": the whole label in bold.
  bool bold = false;

  /// Editor field "text": the marked-up text as written.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  /// The text split into sized runs, in order; reparsed only after text or fontSize change.
  const std::vector<TextRun>& runs() const;
  /// The text as shown: the runs joined, without markup.
  std::string plainText() const;

 private:
  friend void registerUiTypes(TypeRegistry&);
  std::string text_;
  mutable std::vector<TextRun> runs_;
  mutable bool runsDirty_ = true;
  mutable int runsSize_ = 0;
};

/// The characters beyond printable ASCII that the game's texts can hold (its scenes, prefabs,
/// levels and the labels its code writes), as UTF-8. A game adds them before the first window
/// opens, as it registers its types; the window makes their glyphs ahead with printable ASCII and
/// then lets the font files go. A character never added still draws: the font file is read again
/// for it, once. Main thread.
void addTextCharacters(std::string_view utf8);
/// Every character added so far, in the order added (UTF-8, each at most once).
const std::string& textCharacters();

}  // namespace engine
