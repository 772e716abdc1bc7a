/*
 * Measures and rasterises the glyphs of a mapped font file through stb_truetype, and runs that
 * work ahead on one thread per font. A face starts with its file mapped, may swap it for a kerning
 * table in letGo(), and maps it again when asked for something the table lacks. GlyphsAhead gives
 * each worker a face of its own, so the main thread's faces are not shared with it. The worker
 * publishes finished images through an atomic count and its kerning through a flag, and the main
 * thread reads only what these two have released.
 */
#include "engine/render/font_face.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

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

std::optional<uint32_t> KerningTable::indexOf(uint32_t codepoint) const {
  auto it = std::lower_bound(codepoints_.begin(), codepoints_.end(), codepoint);
  if (it == codepoints_.end() || *it != codepoint) return std::nullopt;
  return static_cast<uint32_t>(it - codepoints_.begin());
}

// None means a code point is unknown here, while 0 means both are known and have no kerning, since
// pairs_ leaves zeros out. With code points {65, 86}, the pair 65 then 86 has key 0 * 2 + 1 = 1.
std::optional<int> KerningTable::find(uint32_t left, uint32_t right) const {
  const auto l = indexOf(left), r = indexOf(right);
  if (!l || !r) return std::nullopt;
  const uint32_t k = key(*l, *r);
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), k, [](const auto& p, uint32_t v) { return p.first < v; });
  return it != pairs_.end() && it->first == k ? it->second : 0;
}

struct FontFace::Impl {
  engine::MappedFile data;
  stbtt_fontinfo info{};
  float scale = 1;
  // After letGo(): the kerning kept, and whether the file is held again (or could not be).
  bool holds = true;
  bool unreadable = false;
  KerningTable kept;
  std::function<void(std::string_view)> note;

  bool open(const std::string& path) {
    try {
      data = engine::MappedFile::map(path, kMaxFontBytes);
    } catch (const engine::FileReadError&) {
      return false;
    }
    const unsigned char* bytes = data.data();
    return bytes && stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0));
  }
  void close() {
    info = {};
    data = engine::MappedFile();
  }
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(const std::string& path, float pixelSize) {
  std::unique_ptr<FontFace> face(new FontFace());
  face->path_ = path;
  Impl& f = *face->impl_;
  if (!f.open(path)) return nullptr;
  // The scale outlives the file, because the kept kerning is in font units. With 2048 units to the
  // em and 48 pixels it is 0.0234375, which turns a kerning of -128 into -3 pixels.
  f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, pixelSize);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  face->ascent_ = static_cast<float>(a) * f.scale;
  face->descent_ = static_cast<float>(d) * f.scale;
  face->lineGap_ = static_cast<float>(g) * f.scale;
  return face;
}

float FontFace::kerning(uint32_t left, uint32_t right) const {
  const Impl& f = *impl_;
  if (!f.holds) {
    if (auto kept = f.kept.find(left, right)) return static_cast<float>(*kept) * f.scale;
    // When left is in the table, right must be the one outside it, so the log names the character
    // that caused the read.
    if (!readAgain(f.kept.indexOf(left) ? right : left)) return 0;
  }
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(left), static_cast<int>(right))) * f.scale;
}

// Needs the file still held: unlike kerning() and rasterise(), this does not map it again.
KerningTable FontFace::kerningTable(const std::vector<uint32_t>& codepoints) const {
  const Impl& f = *impl_;
  std::vector<int> glyphs;
  for (uint32_t c : codepoints) glyphs.push_back(stbtt_FindGlyphIndex(&f.info, static_cast<int>(c)));
  std::vector<std::pair<uint32_t, int>> pairs;
  const auto n = static_cast<uint32_t>(codepoints.size());
  if (f.info.kern || f.info.gpos) {
    // Walking left then right in index order produces the keys already ascending, as the table's
    // binary search requires; with n = 3, left 1 and right 2 give 5.
    for (uint32_t l = 0; l < n; ++l)
      for (uint32_t r = 0; r < n; ++r)
        if (int k = stbtt_GetGlyphKernAdvance(&f.info, glyphs[l], glyphs[r])) pairs.emplace_back(l * n + r, k);
  }
  return KerningTable(codepoints, std::move(pairs));
}

void FontFace::letGo(KerningTable kept, std::function<void(std::string_view)> note) {
  Impl& f = *impl_;
  f.kept = std::move(kept);
  f.note = std::move(note);
  f.close();
  f.holds = false;
}

bool FontFace::holdsFile() const { return impl_->holds; }

// Const, yet it changes the state behind impl_, so a face that has let its file go must stay on
// one thread. A failure is remembered, so later calls return false without another attempt or
// another log line.
bool FontFace::readAgain(uint32_t codepoint) const {
  Impl& f = *impl_;
  if (f.unreadable) return false;
  char character[16];
  std::snprintf(character, sizeof character, "U+%04X", static_cast<unsigned>(codepoint));
  if (!f.open(path_)) {
    f.unreadable = true;
    f.close();
    if (f.note) f.note("font: cannot read " + path_ + " again for " + character + ", drawn blank");
    return false;
  }
  f.holds = true;
  if (f.note) f.note("font: " + path_ + " read again for " + character + ", a character the game's texts were not known to hold");
  return true;
}

GlyphImage FontFace::rasterise(uint32_t codepoint) const {
  const Impl& f = *impl_;
  GlyphImage g;
  if (!f.holds && !readAgain(codepoint)) return g;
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
  explicit Worker(const std::vector<uint32_t>& c) : codepoints(c), images(c.size()), taken(c.size(), false) {}
  const std::vector<uint32_t>& codepoints;  // GlyphsAhead's
  std::unique_ptr<FontFace> face;
  std::vector<GlyphImage> images;
  std::vector<bool> taken;  // main thread only
  std::atomic<size_t> ready{0};  // images[0, ready) are made
  std::atomic<bool> done{false};  // the kerning too, and the face's file let go
  std::optional<KerningTable> kerning;
  std::thread thread;

  void run() {
    for (size_t i = 0; i < images.size(); ++i) {
      images[i] = face->rasterise(codepoints[i]);
      // Release pairs with the acquire in take(): whoever reads a count of 3 also sees images 0 to
      // 2 complete.
      ready.store(i + 1, std::memory_order_release);
    }
    // Text layout also asks for the kerning of a character with the line break after it.
    std::vector<uint32_t> withBreak = codepoints;
    withBreak.insert(std::lower_bound(withBreak.begin(), withBreak.end(), uint32_t{'\n'}), '\n');
    kerning = face->kerningTable(withBreak);
    face.reset();
    done.store(true, std::memory_order_release);
  }
};

GlyphsAhead::GlyphsAhead(const std::vector<std::string>& fontPaths, float pixelSize, std::vector<uint32_t> codepoints)
    : codepoints_(std::move(codepoints)) {
  // The list must be final before the first worker exists, since workers size their arrays from it
  // and hold a reference to it.
  std::sort(codepoints_.begin(), codepoints_.end());
  codepoints_.erase(std::unique(codepoints_.begin(), codepoints_.end()), codepoints_.end());
  std::erase(codepoints_, uint32_t{'\n'});
  for (const std::string& path : fontPaths) {
    auto w = std::make_unique<Worker>(codepoints_);
    w->face = FontFace::load(path, pixelSize);
    if (w->face) {
      try {
        w->thread = std::thread([raw = w.get()] { raw->run(); });
      } catch (const std::system_error&) {
        // No thread: this face's glyphs are made when first drawn, as any other.
        w->face.reset();
      }
    }
    // A worker without a face is kept too, so that indices still match fontPaths; its ready stays
    // 0 and take() returns false.
    workers_.push_back(std::move(w));
  }
}

GlyphsAhead::~GlyphsAhead() { wait(); }

void GlyphsAhead::wait() {
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

bool GlyphsAhead::take(size_t font, uint32_t codepoint, GlyphImage& out) {
  if (font >= workers_.size()) return false;
  auto at = std::lower_bound(codepoints_.begin(), codepoints_.end(), codepoint);
  if (at == codepoints_.end() || *at != codepoint) return false;
  Worker& w = *workers_[font];
  const auto i = static_cast<size_t>(at - codepoints_.begin());
  if (w.taken[i] || i >= w.ready.load(std::memory_order_acquire)) return false;
  w.taken[i] = true;
  out = std::move(w.images[i]);
  w.images[i] = GlyphImage{};
  return true;
}

std::optional<KerningTable> GlyphsAhead::takeKerning(size_t font) {
  if (font >= workers_.size()) return std::nullopt;
  Worker& w = *workers_[font];
  if (!w.done.load(std::memory_order_acquire) || !w.kerning) return std::nullopt;
  // A plain move would leave the optional engaged, and a second call would hand over a moved-from
  // table.
  return std::exchange(w.kerning, std::nullopt);
}

}  // namespace engine::render
