#pragma once
// One font file opened for drawing text: its metrics, kerning, and glyphs rasterised as
// signed-distance images (stb_truetype), with no GL in sight; and the glyphs most texts need made
// ahead on worker threads, so that the window's first frame does not wait for them.
//
// The file is mapped read-only (engine/file_read.h), not copied into the heap: a glyph rasterised
// for the first time reads its outline from there, and kerning reads its table.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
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
  /// safe on several threads at once.
  GlyphImage rasterise(uint32_t codepoint) const;

 private:
  FontFace();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

/// Printable ASCII (U+0020 to U+007E) of some faces, rasterised on one worker thread per face from
/// the moment it is made. take() hands over a glyph once it is ready, each at most once; the
/// workers are joined when it goes. Where threads cannot be made, nothing is made ahead.
class GlyphsAhead {
 public:
  static constexpr uint32_t kFirst = 0x20, kLast = 0x7E;

  /// Opens each font itself (the caller keeps its own faces); a path that cannot be read gets no
  /// glyphs ahead.
  GlyphsAhead(const std::vector<std::string>& fontPaths, float pixelSize);
  ~GlyphsAhead();
  GlyphsAhead(const GlyphsAhead&) = delete;
  GlyphsAhead& operator=(const GlyphsAhead&) = delete;

  /// The glyph of `codepoint` in font `font` (its index in fontPaths) if it is ready and not taken
  /// yet; false otherwise (then the caller rasterises it itself). Main thread.
  bool take(size_t font, uint32_t codepoint, GlyphImage& out);
  /// Blocks until every worker is done.
  void wait();

 private:
  struct Worker;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace engine::render
