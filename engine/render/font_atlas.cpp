#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/render/shader.h"
#include "engine/ui/text.h"

namespace engine::render {

namespace {

// The fonts the atlas draws with, regular then bold.
std::pair<std::string, std::string> fontFiles() {
  std::string dir = VEXLOT_FONT_DIR;
  std::string regular = dir + "/DejaVuSans.ttf", bold = dir + "/DejaVuSans-Bold.ttf";
  if (const char* custom = std::getenv("VEXLOT_FONT"); custom && *custom) regular = bold = custom;
  return {regular, bold};
}

// Made by prepareAhead(), handed to the next atlas (main thread).
std::unique_ptr<GlyphsAhead>& pendingAhead() {
  static std::unique_ptr<GlyphsAhead> ahead;
  return ahead;
}

}  // namespace

void FontAtlas::prepareAhead() {
#ifndef __EMSCRIPTEN__
  if (pendingAhead()) return;
  auto [regular, bold] = fontFiles();
  std::vector<uint32_t> shown;
  for (uint32_t c = GlyphsAhead::kFirst; c <= GlyphsAhead::kLast; ++c) shown.push_back(c);
  shown.push_back(0xFFFD);  // what decodeUtf8 makes of bytes that are not UTF-8
  for (uint32_t c : decodeUtf8(engine::textCharacters()))
    if (c >= 0x20) shown.push_back(c);
  pendingAhead() = std::make_unique<GlyphsAhead>(std::vector<std::string>{regular, bold}, kBaseSize, std::move(shown));
#endif
}

FontAtlas::FontAtlas() : ahead_(std::move(pendingAhead())) {
  auto [regular, bold] = fontFiles();
  regular_ = FontFace::load(regular, kBaseSize);
  if (!regular_) throw RenderError("cannot read the font " + regular + " (set VEXLOT_FONT to a .ttf file)");
  bold_ = FontFace::load(bold, kBaseSize);
  if (!bold_) {
    std::fprintf(stderr, "vexlot: cannot read the bold font %s; using %s\n", bold.c_str(), regular.c_str());
    bold_ = FontFace::load(regular, kBaseSize);  // the bold glyphs ahead failed the same way: none are taken
  }
  gl::genTextures(1, &texture_);
  gl::bindTexture(gl::kTexture2D, texture_);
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

FontFace& FontAtlas::face(FontStyle style) const { return style == FontStyle::Bold ? *bold_ : *regular_; }
const std::string& FontAtlas::fontPath(FontStyle style) const { return face(style).path(); }
float FontAtlas::ascent(FontStyle style) const { return face(style).ascent(); }
float FontAtlas::descent(FontStyle style) const { return face(style).descent(); }
float FontAtlas::lineGap(FontStyle style) const { return face(style).lineGap(); }

float FontAtlas::kerning(FontStyle style, uint32_t left, uint32_t right) const { return face(style).kerning(left, right); }

void FontAtlas::settle(Console* log) {
  log_ = log;
  if (!ahead_) return;
  for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
    FontFace& f = face(style);
    if (!f.holdsFile()) continue;
    if (auto kept = ahead_->takeKerning(static_cast<size_t>(style))) f.letGo(std::move(*kept), [this](std::string_view line) { note(line); });
  }
}

void FontAtlas::finishAhead() {
  if (ahead_) ahead_->wait();
  settle(log_);
}

bool FontAtlas::holdsFontFile(FontStyle style) const { return face(style).holdsFile(); }

void FontAtlas::note(std::string_view line) const {
  if (log_)
    log_->log(line);
  else
    std::fprintf(stderr, "vexlot: %.*s\n", static_cast<int>(line.size()), line.data());
}

const GlyphInfo& FontAtlas::glyph(FontStyle style, uint32_t codepoint) {
  auto key = std::make_pair(static_cast<int>(style), codepoint);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  // A glyph joins the atlas when first drawn, made ahead or not, so the atlas is laid out as it
  // would be without the glyphs made ahead (and the texts are filtered to the same pixels).
  GlyphImage image;
  if (!ahead_ || !ahead_->take(static_cast<size_t>(style), codepoint, image)) image = face(style).rasterise(codepoint);
  return glyphs_.emplace(key, place(image)).first->second;
}

GlyphInfo FontAtlas::place(const GlyphImage& image) {
  GlyphInfo g;
  g.advance = image.advance;
  if (image.pixels.empty()) return g;  // blank glyph (space)
  const int w = image.width, h = image.height;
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
  gl::pixelStorei(gl::kUnpackAlignment, 1);
  // stb rows run top-down; store them as they are and flip the v coordinates instead.
  gl::texSubImage2D(gl::kTexture2D, 0, shelfX_, shelfY_, w, h, gl::kRed, gl::kUnsignedByte, image.pixels.data());
  gl::bindTexture(gl::kTexture2D, static_cast<gl::GLuint>(bound));
  const float inv = 1.0f / kAtlasSize;
  g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
  g.offset = Vec2(static_cast<float>(image.xoff), static_cast<float>(-(image.yoff + h)));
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
