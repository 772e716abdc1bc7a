/*
 * Loads a regular and a bold font and turns their glyphs into signed-distance images packed into
 * one GL texture. glyph() answers from a cache and calls rasterise() on a miss, which places the
 * image on the current shelf, a row filled from left to right, and uploads it. Both styles share
 * the texture, the cache and the shelf position. decodeUtf8() turns text into the code points that
 * glyph() and kerning() take.
 */
#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/file_read.h"
#include "engine/render/shader.h"

namespace engine::render {

namespace {

constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
// Distance values lost per pixel outside the outline, about 21.3. The edge is 128, 3 pixels out
// gives 64, and at the 6 pixels of padding the value reaches 0, so the field fades out just as the
// image ends.
constexpr float kDistanceScale = 128.0f / kPadding;

// Font files run to a few tens of MB for the large system faces.
constexpr size_t kMaxFontBytes = 64u << 20;

}  // namespace

struct FontAtlas::Face {
  std::string path;
  std::string data;  // the font file; the face reads from it
  // Holds pointers into data, so any change to data needs a new stbtt_InitFont.
  stbtt_fontinfo info{};
  float scale = 1;
  float ascent = 0, descent = 0, lineGap = 0;

  bool load(const std::string& p) {
    path = p;
    data = engine::readWholeFile(p, kMaxFontBytes).value_or(std::string());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (data.empty() || !stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) return false;
    // Maps the em square, not ascent to descent, to 48 pixels: with 2048 units per em, an advance
    // of 1024 units becomes 24 pixels.
    scale = stbtt_ScaleForMappingEmToPixels(&info, kBaseSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    ascent = static_cast<float>(a) * scale;
    descent = static_cast<float>(d) * scale;
    lineGap = static_cast<float>(g) * scale;
    return true;
  }
};

FontAtlas::FontAtlas() : regular_(std::make_unique<Face>()), bold_(std::make_unique<Face>()) {
  std::string dir = VEXLOT_FONT_DIR;
  std::string regular = dir + "/DejaVuSans.ttf", bold = dir + "/DejaVuSans-Bold.ttf";
  if (const char* custom = std::getenv("VEXLOT_FONT"); custom && *custom) regular = bold = custom;
  if (!regular_->load(regular)) throw RenderError("cannot read the font " + regular + " (set VEXLOT_FONT to a .ttf file)");
  if (!bold_->load(bold)) {
    std::fprintf(stderr, "vexlot: cannot read the bold font %s; using %s\n", bold.c_str(), regular.c_str());
    bold_->load(regular);
  }
  gl::genTextures(1, &texture_);
  gl::bindTexture(gl::kTexture2D, texture_);
  // Zero means far outside a glyph, so the gaps between glyphs draw as empty.
  std::vector<unsigned char> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  gl::pixelStorei(gl::kUnpackAlignment, 1);
  gl::texImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kR8), kAtlasSize, kAtlasSize, 0, gl::kRed, gl::kUnsignedByte, blank.data());
  gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
  gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  gl::bindTexture(gl::kTexture2D, 0);
}

FontAtlas::~FontAtlas() { gl::deleteTextures(1, &texture_); }

FontAtlas::Face& FontAtlas::face(FontStyle style) const { return style == FontStyle::Bold ? *bold_ : *regular_; }
const std::string& FontAtlas::fontPath(FontStyle style) const { return face(style).path; }
float FontAtlas::ascent(FontStyle style) const { return face(style).ascent; }
float FontAtlas::descent(FontStyle style) const { return face(style).descent; }
float FontAtlas::lineGap(FontStyle style) const { return face(style).lineGap; }

float FontAtlas::kerning(FontStyle style, uint32_t left, uint32_t right) const {
  Face& f = face(style);
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(left), static_cast<int>(right))) * f.scale;
}

// The reference stays valid while other glyphs are added, but a full atlas clears the cache, so
// don't hold it across later calls that may rasterise.
const GlyphInfo& FontAtlas::glyph(FontStyle style, uint32_t codepoint) {
  auto key = std::make_pair(static_cast<int>(style), codepoint);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  return glyphs_.emplace(key, rasterise(face(style), codepoint)).first->second;
}

GlyphInfo FontAtlas::rasterise(Face& f, uint32_t codepoint) {
  GlyphInfo g;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(codepoint), &advance, &bearing);
  // Set before the blank-glyph return, so a space still moves the pen.
  g.advance = static_cast<float>(advance) * f.scale;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetCodepointSDF(&f.info, f.scale, static_cast<int>(codepoint), kPadding, kOnEdge, kDistanceScale,
                                             &w, &h, &xoff, &yoff);
  if (!sdf) return g;  // blank glyph (space)
  // Starts a new shelf below the tallest glyph of this one when the width doesn't fit. The extra
  // texel keeps linear filtering from picking up a neighbour.
  if (shelfX_ + w + 1 > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kAtlasSize) {
    // The atlas is full (thousands of distinct glyphs): start over; older glyphs may show garbage
    // until redrawn, which beats failing.
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
  }
  // Glyphs are made while a batch is being drawn: leave the texture bindings as they were.
  gl::GLint bound = 0;
  gl::getIntegerv(gl::kTextureBinding2D, &bound);
  gl::bindTexture(gl::kTexture2D, texture_);
  // Rows are w bytes with no padding; under GL's default alignment of 4, a width of 30 would be
  // read as 32 and skew the image.
  gl::pixelStorei(gl::kUnpackAlignment, 1);
  // stb rows run top-down; store them as they are and flip the v coordinates instead.
  gl::texSubImage2D(gl::kTexture2D, 0, shelfX_, shelfY_, w, h, gl::kRed, gl::kUnsignedByte, sdf);
  gl::bindTexture(gl::kTexture2D, static_cast<gl::GLuint>(bound));
  stbtt_FreeSDF(sdf, nullptr);
  const float inv = 1.0f / kAtlasSize;
  g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
  // stb measures y downwards from the baseline. With yoff -40 and h 46 the bottom lies 6 pixels
  // below it, so the offset's y is -6.
  g.offset = Vec2(static_cast<float>(xoff), static_cast<float>(-(yoff + h)));
  g.uv = Vec4(static_cast<float>(shelfX_) * inv, static_cast<float>(shelfY_ + h) * inv, static_cast<float>(shelfX_ + w) * inv,
              static_cast<float>(shelfY_) * inv);
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return g;
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
  constexpr uint32_t kReplacementCharacter = 0xFFFD;  // stands in for bytes that are not UTF-8
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Catches a stray continuation byte, an invalid lead byte and a sequence cut off by the end of
    // the text. Only one byte is skipped, so decoding can pick up again at the next valid
    // character.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out.push_back(kReplacementCharacter);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For C3 A9, extra is 1 and the mask 0x1F leaves 3; the
    // loop then shifts in 0x29, giving U+00E9.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacementCharacter);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace engine::render
