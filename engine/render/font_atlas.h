#pragma once
// Glyphs of the UI fonts as signed-distance images in one GL texture, rasterised on first use.
//
// The fonts are DejaVu Sans and DejaVu Sans Bold from the system's font folder; the environment
// variable VEXLOT_FONT names another regular font file (its bold is then the same file). Glyphs
// are rasterised once at kBaseSize pixels and drawn at any size from the distance field.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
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

  gl::GLuint texture() const { return texture_; }
  /// Font files in use, regular then bold.
  const std::string& fontPath(FontStyle style) const;

 private:
  struct Face;
  Face& face(FontStyle style) const;
  GlyphInfo rasterise(Face& f, uint32_t codepoint);

  std::unique_ptr<Face> regular_, bold_;
  std::map<std::pair<int, uint32_t>, GlyphInfo> glyphs_;
  gl::GLuint texture_ = 0;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
};

/// Decodes UTF-8; invalid bytes come out as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine::render
