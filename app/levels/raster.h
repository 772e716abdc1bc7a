#pragma once
// An RGB image in memory that shapes are painted into with 4x4 supersampled edges, and written as
// PNG. No window, no GPU: the level renderer draws with it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace levels {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

/// "#rrggbb" to Rgb (black for anything else).
Rgb rgbOf(const std::string& hex);
Rgb rgbOf(const engine::Color& c);
/// Mixes towards white (amount > 0) or black (amount < 0), amount in -1..1.
Rgb shade(Rgb c, float amount);

class Raster {
 public:
  Raster(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }
  /// The pixel at (x, y), y down from the top; black outside.
  Rgb at(int x, int y) const;

  /// Paints a convex polygon (pixel coordinates, either winding) with `alpha` (0..1) cover.
  void fillConvex(const std::vector<engine::Vec2>& points, Rgb colour, float alpha = 1.0f);
  void fillCircle(engine::Vec2 centre, float radius, Rgb colour, float alpha = 1.0f);
  /// A line of `width` pixels with round joins and ends.
  void strokePolyline(const std::vector<engine::Vec2>& points, float width, Rgb colour, float alpha = 1.0f);
  /// Text in a built-in 5x7 pixel font (digits, letters, a few signs; lower case drawn as upper
  /// case, anything else as a box), each font pixel `scale` pixels wide, centred on `centre`.
  void drawText(const std::string& text, engine::Vec2 centre, int scale, Rgb colour);
  /// Width in pixels of drawText's output.
  static int textWidth(const std::string& text, int scale);

  /// Copies `other` in with its top-left corner at (x, y); what falls outside is left out.
  void paste(const Raster& other, int x, int y);

  /// Writes the image as PNG; false when the file cannot be written.
  bool writePng(const std::string& path) const;

 private:
  void blend(int x, int y, Rgb c, float alpha);
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

}  // namespace levels
