#pragma once
// One font file opened for drawing text: its metrics, kerning, and glyphs rasterised as
// signed-distance images (stb_truetype), with no GL in sight; and the glyphs most texts need made
// ahead on worker threads, so that the window's first frame does not wait for them.
//
// The file is mapped read-only (engine/file_read.h), not copied into the heap: a glyph rasterised
// for the first time reads its outline from there, and kerning reads its table. Once the glyphs a
// game can show are made, the face can let its file go, keeping their kerning in a small table;
// a glyph or a kerning pair outside them then maps the file again, once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine::render {

/// A glyph as a distance image at the face's pixel size, rows top-down.
struct GlyphImage {
  int width = 0, height = 0;
  int xoff = 0, yoff = 0;  ///< top-left of the image from the pen, y down
  float advance = 0;
  std::vector<unsigned char> pixels;  ///< empty for a blank glyph (a space)
  bool operator==(const GlyphImage&) const = default;
};

/// Kerning between every two code points of a set, read from a face once.
class KerningTable {
 public:
  KerningTable() = default;
  /// `codepoints` sorted, each once; `pairs` the non-zero ones, in font units, sorted by key().
  KerningTable(std::vector<uint32_t> codepoints, std::vector<std::pair<uint32_t, int>> pairs)
      : codepoints_(std::move(codepoints)), pairs_(std::move(pairs)) {}

  /// The kerning of left then right in font units; none when either is outside the set.
  std::optional<int> find(uint32_t left, uint32_t right) const;
  /// Where `codepoint` stands in the set; none when it is outside.
  std::optional<uint32_t> indexOf(uint32_t codepoint) const;
  uint32_t key(uint32_t leftIndex, uint32_t rightIndex) const { return leftIndex * static_cast<uint32_t>(codepoints_.size()) + rightIndex; }
  size_t bytes() const { return codepoints_.size() * sizeof(uint32_t) + pairs_.size() * sizeof(pairs_[0]); }

 private:
  std::vector<uint32_t> codepoints_;
  std::vector<std::pair<uint32_t, int>> pairs_;
};

class FontFace {
 public:
  /// Opens the font at `path` for glyphs of `pixelSize` pixels to the em; null when the file
  /// cannot be read or is no font.
  static std::unique_ptr<FontFace> load(const std::string& path, float pixelSize);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  /// Extra advance between two code points, in pixels.
  float kerning(uint32_t left, uint32_t right) const;
  /// The glyph of `codepoint` (the font's fallback box when it has none). Reads the face only:
  /// safe on several threads at once while the face holds its file.
  GlyphImage rasterise(uint32_t codepoint) const;

  /// The kerning of every two of `codepoints` (sorted, each once), read from the file.
  KerningTable kerningTable(const std::vector<uint32_t>& codepoints) const;
  /// Lets the file go (unmapped), answering kerning from `kept` from then on. A later kerning pair
  /// outside it or a glyph to rasterise maps the file again and keeps it for the rest of the
  /// face's life; `note` is told so in one line naming the file and the code point (or that the
  /// file could no longer be read: then glyphs come out blank and kerning 0). Only where one
  /// thread uses the face.
  void letGo(KerningTable kept, std::function<void(std::string_view)> note);
  /// Whether the face holds its file now.
  bool holdsFile() const;

 private:
  FontFace();
  /// Maps the file again after letGo(), for `codepoint`; false when it cannot be read.
  bool readAgain(uint32_t codepoint) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

/// Some glyphs of some faces, rasterised on one worker thread per face from the moment it is made,
/// in code point order (printable ASCII, which most texts are made of, first); then the kerning of
/// every two of them (and of each with a line break), after which the worker lets its face's file
/// go. take() hands over a glyph once it is ready, each at most once; the workers are joined when
/// it goes. Where threads cannot be made, nothing is made ahead.
class GlyphsAhead {
 public:
  /// Printable ASCII.
  static constexpr uint32_t kFirst = 0x20, kLast = 0x7E;

  /// Opens each font itself (the caller keeps its own faces); a path that cannot be read gets no
  /// glyphs ahead. `codepoints`: the glyphs to make (a line break among them is left out).
  GlyphsAhead(const std::vector<std::string>& fontPaths, float pixelSize, std::vector<uint32_t> codepoints);
  ~GlyphsAhead();
  GlyphsAhead(const GlyphsAhead&) = delete;
  GlyphsAhead& operator=(const GlyphsAhead&) = delete;

  /// The glyph of `codepoint` in font `font` (its index in fontPaths) if it is ready and not taken
  /// yet; false otherwise (then the caller rasterises it itself). Main thread.
  bool take(size_t font, uint32_t codepoint, GlyphImage& out);
  /// The kerning table of font `font` once its worker is done, handed over once; none before, and
  /// none for a font that got nothing ahead. Main thread.
  std::optional<KerningTable> takeKerning(size_t font);
  /// Blocks until every worker is done.
  void wait();

 private:
  struct Worker;
  std::vector<uint32_t> codepoints_;  // sorted
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace engine::render
