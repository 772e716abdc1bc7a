#include "engine/render/font_face.h"

#include <system_error>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/file_read.h"

namespace engine::render {

namespace {

constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / kPadding;

// Font files run to a few tens of MB for the large system faces.
constexpr size_t kMaxFontBytes = 64u << 20;

}  // namespace

struct FontFace::Impl {
  engine::MappedFile data;
  stbtt_fontinfo info{};
  float scale = 1;
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(const std::string& path, float pixelSize) {
  std::unique_ptr<FontFace> face(new FontFace());
  face->path_ = path;
  Impl& f = *face->impl_;
  try {
    f.data = engine::MappedFile::map(path, kMaxFontBytes);
  } catch (const engine::FileReadError&) {
    return nullptr;
  }
  const unsigned char* bytes = f.data.data();
  if (!bytes || !stbtt_InitFont(&f.info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) return nullptr;
  f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, pixelSize);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  face->ascent_ = static_cast<float>(a) * f.scale;
  face->descent_ = static_cast<float>(d) * f.scale;
  face->lineGap_ = static_cast<float>(g) * f.scale;
  return face;
}

float FontFace::kerning(uint32_t left, uint32_t right) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) * impl_->scale;
}

GlyphImage FontFace::rasterise(uint32_t codepoint) const {
  const Impl& f = *impl_;
  GlyphImage g;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(codepoint), &advance, &bearing);
  g.advance = static_cast<float>(advance) * f.scale;
  unsigned char* sdf = stbtt_GetCodepointSDF(&f.info, f.scale, static_cast<int>(codepoint), kPadding, kOnEdge, kDistanceScale,
                                             &g.width, &g.height, &g.xoff, &g.yoff);
  if (!sdf) {
    g.width = g.height = g.xoff = g.yoff = 0;
    return g;  // blank glyph (space)
  }
  g.pixels.assign(sdf, sdf + static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  stbtt_FreeSDF(sdf, nullptr);
  return g;
}

// ---- ahead

struct GlyphsAhead::Worker {
  std::unique_ptr<FontFace> face;
  std::vector<GlyphImage> images{kLast - kFirst + 1};
  std::vector<bool> taken = std::vector<bool>(kLast - kFirst + 1, false);  // main thread only
  std::atomic<size_t> ready{0};  // images[0, ready) are made
  std::thread thread;

  void run() {
    for (size_t i = 0; i < images.size(); ++i) {
      images[i] = face->rasterise(kFirst + static_cast<uint32_t>(i));
      ready.store(i + 1, std::memory_order_release);
    }
  }
};

GlyphsAhead::GlyphsAhead(const std::vector<std::string>& fontPaths, float pixelSize) {
  for (const std::string& path : fontPaths) {
    auto w = std::make_unique<Worker>();
    w->face = FontFace::load(path, pixelSize);
    if (w->face) {
      try {
        w->thread = std::thread([raw = w.get()] { raw->run(); });
      } catch (const std::system_error&) {
        // No thread: this face's glyphs are made when first drawn, as any other.
      }
    }
    workers_.push_back(std::move(w));
  }
}

GlyphsAhead::~GlyphsAhead() { wait(); }

void GlyphsAhead::wait() {
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

bool GlyphsAhead::take(size_t font, uint32_t codepoint, GlyphImage& out) {
  if (font >= workers_.size() || codepoint < kFirst || codepoint > kLast) return false;
  Worker& w = *workers_[font];
  const size_t i = codepoint - kFirst;
  if (w.taken[i] || i >= w.ready.load(std::memory_order_acquire)) return false;
  w.taken[i] = true;
  out = std::move(w.images[i]);
  w.images[i] = GlyphImage{};
  return true;
}

}  // namespace engine::render
