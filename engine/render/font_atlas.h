#pragma once
// Glyphs of the UI fonts as signed-distance images in one GL texture, rasterised on first use.
//
// The fonts are DejaVu Sans and DejaVu Sans Bold from the system's font folder; the environment
// variable VEXLOT_FONT names another regular font file (its bold is then the same file). Glyphs
// are rasterised once at kBaseSize pixels and drawn at any size from the distance field: the ones
// the game's texts can hold (printable ASCII and engine::textCharacters()) ahead on worker threads
// (prepareAhead()), any other when first drawn. The font files are mapped, not read into the heap
// (engine/render/font_face.h), and let go once the glyphs made ahead and their kerning are ready;
// a glyph outside them maps its file again, with a line in the log.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/console.h"
#include "engine/math.h"
#include "engine/render/font_face.h"
#include "engine/render/gl.h"

namespace engine::render {

enum class FontStyle { Regular, Bold };

/// A glyph's placement at kBaseSize pixels: the quad relative to the pen on the baseline (y up),
/// its atlas rectangle in texture coordinates and the advance.
struct GlyphInfo {
  Vec2 offset{0, 0};  ///< bottom-left of the quad from the pen
  Vec2 size{0, 0};    ///< quad size, 0 for blank glyphs
  Vec4 uv{0, 0, 0, 0};  ///< u0, v0 (bottom), u1, v1 (top)
  float advance = 0;
};

class FontAtlas {
 public:
  static constexpr float kBaseSize = 48;
  static constexpr int kAtlasSize = 1024;

  /// Starts making the glyphs the game's texts can hold (printable ASCII, U+FFFD for bytes that
  /// are not UTF-8, and engine::textCharacters(); both styles) on worker threads, for the next
  /// atlas made; no GL needed. The window calls it before it opens, so the first frame finds them
  /// made. A second call before an atlas takes them does nothing. The images not drawn yet are
  /// kept until they are (some hundreds of KB), then placed as any glyph is.
  static void prepareAhead();

  /// Needs a current GL context. Loads the fonts; throws RenderError when no font file can be read.
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  /// The glyph for a code point (a missing one gives the font's fallback box).
  const GlyphInfo& glyph(FontStyle style, uint32_t codepoint);
  /// Extra advance between two code points at kBaseSize, usually negative or 0.
  float kerning(FontStyle style, uint32_t left, uint32_t right) const;
  /// Ascent (above the baseline, positive), descent (below, negative) and line gap at kBaseSize.
  float ascent(FontStyle style) const;
  float descent(FontStyle style) const;
  float lineGap(FontStyle style) const;

  /// Once a frame, before its texts: where the log lines go until the next call (a font file read
  /// again; null: stderr), and each face whose glyphs ahead and kerning are ready lets its file go.
  void settle(Console* log);
  /// Waits for the glyphs made ahead, then settles.
  void finishAhead();
  /// Whether a face of this style holds its file now (always, with nothing made ahead).
  bool holdsFontFile(FontStyle style) const;

  gl::GLuint texture() const { return texture_; }
  /// Font files in use, regular then bold.
  const std::string& fontPath(FontStyle style) const;

 private:
  FontFace& face(FontStyle style) const;
  /// Puts a glyph's image into the texture.
  GlyphInfo place(const GlyphImage& image);

  void note(std::string_view line) const;

  std::unique_ptr<GlyphsAhead> ahead_;
  std::unique_ptr<FontFace> regular_, bold_;
  Console* log_ = nullptr;
  std::map<std::pair<int, uint32_t>, GlyphInfo> glyphs_;
  gl::GLuint texture_ = 0;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
};

/// Decodes UTF-8; invalid bytes come out as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine::render
