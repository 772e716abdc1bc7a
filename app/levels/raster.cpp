/*
 * Turns shapes and text into an array of RGB pixels and writes that array as PNG. Circles and
 * lines are first broken into convex polygons, so they end in the one polygon filler, which counts
 * covered sample points in each pixel and passes the share on as an alpha. That filler and the
 * text drawing change pixels through a single blending step that drops whatever lies off the
 * image, so callers may draw partly or wholly outside it. Painting takes effect at once, so the
 * order of calls decides what lies on top.
 */
#include "app/levels/raster.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace levels {

namespace {

using engine::Vec2;

// Coverage comes in steps of 1/16, as each pixel has 4 x 4 samples. The cost of a fill grows with
// the square of this.
constexpr int kSub = 4;  // samples per pixel side

// 5x7 glyphs: seven rows, bit 4 the leftmost column.
const std::map<char, std::array<uint8_t, 7>>& font() {
  // Built on the first call and shared by later ones. Letters have upper-case entries only, so the
  // caller must raise the case before looking one up.
  static const std::map<char, std::array<uint8_t, 7>> glyphs = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0a, 0x0a, 0x1f, 0x0a, 0x1f, 0x0a, 0x0a}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'+', {0x00, 0x04, 0x04, 0x1f, 0x04, 0x04, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0c, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
    {'/', {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}},
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
    {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
    {'3', {0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
    {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}},
    {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}},
    {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {':', {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00}},
    {'=', {0x00, 0x00, 0x1f, 0x00, 0x1f, 0x00, 0x00}},
    {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}},
    {'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}},
    {'D', {0x1c, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1c}},
    {'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}},
    {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
    {'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}},
    {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
    {'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
    {'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}},
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
    {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
    {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}},
    {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f}},
  };
  return glyphs;
}

// Uses the same row and bit layout as the font, so drawText can swap it in without a separate
// path.
constexpr std::array<uint8_t, 7> kBox = {0x1f, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1f};

// The sign tells on which side of a the vector b lies. fillConvex uses it both for the winding and
// for the inside test.
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// writePng hands the pixel vector over as plain bytes with a stride of three per pixel, so padding
// in Rgb would shift every colour after the first.
static_assert(sizeof(Rgb) == 3, "pixels are written as packed RGB");

// The length is checked before parsing, so shorter or longer spellings give black whatever
// colorFromHex would make of them.
Rgb rgbOf(const std::string& hex) {
  std::optional<engine::Color> c = hex.size() == 7 ? engine::colorFromHex(hex) : std::nullopt;
  return c ? rgbOf(*c) : Rgb{};
}

Rgb rgbOf(const engine::Color& c) {
  // Clamping comes before the cast because a uint8_t wraps: 1.2 would become 306 and then 50. With
  // it, 0.5 gives 127.5, rounded to 128.
  auto ch = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

Rgb shade(Rgb c, float amount) {
  // The sign picks the target and the size says how far to go. A channel of 100 becomes 178 at 0.5
  // (100 + 155 * 0.5, rounded) and 50 at -0.5; at 0 it stays as it is.
  const float target = amount > 0 ? 255.0f : 0.0f, t = std::clamp(std::abs(amount), 0.0f, 1.0f);
  auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v + (target - v) * t)); };
  return {mix(c.r), mix(c.g), mix(c.b)};
}

// A size of zero or less becomes 1, so there is at least one pixel. The pixel count reads width_
// and height_, which works because they are declared before pixels_.
Raster::Raster(int width, int height, Rgb background)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background) {}

Rgb Raster::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Raster::paste(const Raster& other, int x, int y) {
  for (int row = 0; row < other.height_; ++row)
    for (int col = 0; col < other.width_; ++col) {
      // Clipping is done per pixel, so negative offsets and images larger than this one need no
      // special case. Pixels are replaced, not blended.
      const int tx = x + col, ty = y + row;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      pixels_[static_cast<size_t>(ty) * static_cast<size_t>(width_) + static_cast<size_t>(tx)] = other.at(col, row);
    }
}

void Raster::blend(int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
  Rgb& p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  // The subtraction is done in int, so it may go below zero: 200 towards 100 at alpha 0.25 gives
  // 175. Capping alpha at 1 keeps the result between the two colours.
  auto mix = [&](uint8_t dst, uint8_t src) { return static_cast<uint8_t>(std::lround(dst + (src - dst) * std::min(alpha, 1.0f))); };
  p = {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b)};
}

void Raster::fillConvex(const std::vector<Vec2>& points, Rgb colour, float alpha) {
  if (points.size() < 3) return;
  // A NaN or infinite corner would spoil the bounds below, and casting such a value to int is
  // undefined, so the whole shape is dropped.
  for (Vec2 q : points)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
  // Counter-clockwise in pixel space, so every inside sample is left of every edge.
  std::vector<Vec2> p = points;
  // Sums to twice the signed area. The corners (0,0), (0,2), (2,2) give -4, so they are reversed;
  // without that, the test below would reject every sample inside.
  float area = 0;
  for (size_t i = 0; i < p.size(); ++i) area += cross(p[i], p[(i + 1) % p.size()]);
  if (area < 0) std::reverse(p.begin(), p.end());
  Vec2 lo = p[0], hi = p[0];
  for (Vec2 q : p) {
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  // Bounds clamped to the image before they become pixel numbers (shapes may reach far off it).
  lo = glm::clamp(lo, Vec2(-1.0f), Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  hi = glm::clamp(hi, Vec2(-1.0f), Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  // Rounding outwards keeps pixels that are only partly covered. A shape left of the image has
  // hi.x clamped to -1, so x1 is below x0 and the loop does not run; one to the right gives x0 =
  // width_, with the same effect.
  const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))), x1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))), y1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit at the centres of the sub-cells, at offsets 0.125, 0.375, 0.625 and 0.875.
          const Vec2 s(x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub);
          bool in = true;
          // A sample exactly on an edge counts as inside, and the loop stops at the first edge
          // that rejects it.
          for (size_t i = 0; i < p.size() && in; ++i) in = cross(p[(i + 1) % p.size()] - p[i], s - p[i]) >= 0;
          inside += in;
        }
      // With 8 of 16 samples inside and an alpha of 0.5, the pixel is blended at 0.25.
      if (inside) blend(x, y, colour, alpha * static_cast<float>(inside) / (kSub * kSub));
    }
}

void Raster::fillCircle(Vec2 centre, float radius, Rgb colour, float alpha) {
  std::vector<Vec2> poly;
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0) || !std::isfinite(radius)) return;
  // Two segments per pixel of radius, within 12 to 64: radius 3 gives 12, radius 10 gives 20,
  // radius 32 and up gives 64. The radius is capped before the cast so a huge one cannot overflow
  // int.
  const int segments = std::clamp(static_cast<int>(std::min(radius, 64.0f) * 2), 12, 64);
  for (int i = 0; i < segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    poly.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
  }
  fillConvex(poly, colour, alpha);
}

void Raster::strokePolyline(const std::vector<Vec2>& points, float width, Rgb colour, float alpha) {
  const float h = width / 2;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 d = points[i + 1] - points[i];
    const float len = glm::length(d);
    // Avoids dividing by a length near zero. The discs drawn below still cover such points.
    if (len < 1e-4f) continue;
    // A vector across the segment, half the width long; adding and subtracting it at both ends
    // gives the four corners.
    const Vec2 n = Vec2(-d.y, d.x) / len * h;
    fillConvex({points[i] + n, points[i + 1] + n, points[i + 1] - n, points[i] - n}, colour, alpha);
  }
  for (Vec2 p : points) fillCircle(p, h, colour, alpha);
}

// Each character takes five columns and a gap of one, less the gap after the last: two characters
// at scale 2 give 24 - 2 = 22.
int Raster::textWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }

void Raster::drawText(const std::string& text, Vec2 centre, int scale, Rgb colour) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
  const int w = textWidth(text, scale), h = 7 * scale;
  // Keeps the rounded position within int even for a far-off centre; text out there is clipped
  // pixel by pixel.
  centre = glm::clamp(centre, Vec2(-1e6f), Vec2(1e6f));
  int left = static_cast<int>(std::lround(centre.x - w / 2.0f)), top = static_cast<int>(std::lround(centre.y - h / 2.0f));
  for (char raw : text) {
    // toupper is undefined for negative values other than EOF, hence the cast. Bytes are handled
    // one by one, so a multi-byte character gives several boxes.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    auto it = font().find(c);
    const auto& glyph = it == font().end() ? kBox : it->second;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (glyph[static_cast<size_t>(row)] & (0x10 >> col))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) blend(left + col * scale + dx, top + row * scale + dy, colour, 1.0f);
    left += 6 * scale;
  }
}

bool Raster::writePng(const std::string& path) const {
  // The last argument is the row stride in bytes; rows follow each other without gaps.
  return stbi_write_png(path.c_str(), width_, height_, 3, pixels_.data(), width_ * 3) != 0;
}

}  // namespace levels
