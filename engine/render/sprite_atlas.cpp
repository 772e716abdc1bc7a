/*
 * Draws icons from signed distance functions and packs them into one mipmapped texture. A sprite's
 * name picks a registered recipe or a built-in drawing, which is painted into a Bitmap and turned
 * into RGBA bytes. makeAtlasPixels sets those images in a grid and averages the smaller levels
 * without touching GL, so prepareAhead can run it on another thread. The SpriteAtlas constructor
 * takes that result if its names still match, otherwise makes its own, and uploads it. The order
 * of spriteNames decides each sprite's cell, and find turns the same index back into texture
 * coordinates.
 */
#include "engine/render/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <system_error>

#include "engine/sprite_recipe.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Signed distances in pixels of a sprite's frame (origin top-left, y down); negative inside.
float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// `half` is the full half-extent, rounding included: the box is shrunk by radius and the distance
// then reduced by it. With half 31 and radius 5, the point 31 right of the centre gives q.x = 5,
// and 5 - 5 = 0, right on the edge.
float box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
// Distance to the nearest point of the segment a-b, less r. The two ends must differ, as their
// squared distance is the divisor.
float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge crossed by a horizontal ray from p, so either winding order works. Needs at least one
// point, and neighbouring points must differ.
float polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
std::vector<Vec2> starPoints(Vec2 c, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    // Starts at -90 degrees, which is straight up with y down, and steps by 36 degrees, so the
    // even points are the tips.
    float a = -kPi / 2 + kPi * static_cast<float>(i) / 5;
    float r = (i % 2) ? inner : outer;
    v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}

using Sdf = std::function<float(Vec2)>;

class Bitmap {
 public:
  Bitmap() : pixels_(static_cast<size_t>(kSpriteSize) * kSpriteSize, Vec4(0)) {}
  /// Paints colour over the inside of a distance function, anti-aliased at the edge.
  void fill(const Sdf& sdf, Color c) {
    for (int y = 0; y < kSpriteSize; ++y) {
      for (int x = 0; x < kSpriteSize; ++x) {
        float d = sdf(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        // Coverage is taken at the pixel's centre: 1 from half a pixel inside, 0 from half a pixel
        // outside, and 0.5 on the edge itself.
        float a = std::clamp(0.5f - d, 0.0f, 1.0f) * c.a;
        if (a <= 0) continue;
        Vec4& dst = pixels_[static_cast<size_t>(y) * kSpriteSize + static_cast<size_t>(x)];
        float outA = a + dst.a * (1 - a);
        // Colours are stored without alpha multiplied in, so the blended sum is divided by the new
        // alpha again. Otherwise soft edges would come out too dark.
        Vec3 rgb = (Vec3(c) * a + Vec3(dst) * dst.a * (1 - a)) / std::max(outA, kNearZero);
        dst = Vec4(rgb, outA);
      }
    }
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (const Vec4& p : pixels_)
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(std::lround(std::clamp(p[k], 0.0f, 1.0f) * 255)));
    return out;
  }

 private:
  std::vector<Vec4> pixels_;
};

const Color kWhite(1, 1, 1, 1);
const Color kOutline(0.16f, 0.18f, 0.25f, 1);

float shapeDistance(const SpriteShape& s, Vec2 p) {
  switch (s.kind) {
    case SpriteShape::Kind::Circle: return circle(p, s.a, s.r);
    // r2 is half the band's thickness: r = 40 and r2 = 5 cover radii 35 to 45.
    case SpriteShape::Kind::Ring: return std::abs(circle(p, s.a, s.r)) - s.r2;
    case SpriteShape::Kind::Box: return box(p, s.a, s.b, s.r);
    case SpriteShape::Kind::Capsule: return capsule(p, s.a, s.b, s.r);
    case SpriteShape::Kind::Polygon: return polygon(p, s.points);
    case SpriteShape::Kind::Star: return 0;  // made into a polygon by paintRecipe
  }
  return 1e9f;
}

// Shapes within a layer merge into one by the smallest distance, so their overlaps show no seams
// even in a translucent colour; later layers paint over earlier ones. A positive grow widens the
// merged shape by that many pixels, and maxY then cuts off what lies below it, so the cut edge
// does not grow.
void paintRecipe(Bitmap& b, const SpriteRecipe& recipe) {
  for (const SpriteLayer& layer : recipe.layers) {
    // Copied because the recipe is const, and so that star points are worked out once per layer
    // rather than for each pixel.
    std::vector<SpriteShape> shapes = layer.shapes;
    for (SpriteShape& s : shapes)
      if (s.kind == SpriteShape::Kind::Star) s = SpriteShape::polygon(starPoints(s.a, s.r, s.r2));
    b.fill([&](Vec2 p) {
      float d = 1e9f;
      for (const SpriteShape& s : shapes) d = std::min(d, shapeDistance(s, p));
      d -= layer.grow;
      return layer.maxY ? std::max(d, p.y - *layer.maxY) : d;
    }, layer.color);
  }
}

// The first entry of that name wins. The pointer refers into the registered list, so it must not
// be kept beyond the entry's life.
const SpriteRecipe* registeredRecipe(const std::string& name) {
  for (const auto& [n, r] : registeredSprites())
    if (n == name) return &r;
  return nullptr;
}

// The engine's own plain shapes; a game's icons come from registered recipes.
const std::vector<std::string> kOwnSprites{"circle", "star", "heart", "check", "cross", "play", "gear"};

// A registered recipe takes precedence over a built-in drawing of the same name. A name that
// matches neither leaves the bitmap transparent.
void drawSprite(Bitmap& b, const std::string& name) {
  if (const SpriteRecipe* recipe = registeredRecipe(name)) {
    paintRecipe(b, *recipe);
    return;
  }
  const Vec2 c(64, 64);
  if (name == "circle") {
    b.fill([&](Vec2 p) { return circle(p, c, 60); }, kWhite);
  } else if (name == "star") {
    auto outer = starPoints(c + Vec2(0, 4), 62, 27);
    auto inner = starPoints(c + Vec2(0, 4), 50, 21);
    b.fill([&](Vec2 p) { return polygon(p, outer) - 2; }, Color(0.85f, 0.55f, 0.05f, 1));
    b.fill([&](Vec2 p) { return polygon(p, inner) - 2; }, Color(1.00f, 0.84f, 0.20f, 1));
  } else if (name == "heart") {
    b.fill([&](Vec2 p) {
      Vec2 q = p - Vec2(64, 64);
      float lobes = std::min(circle(q, Vec2(-24, -22), 30), circle(q, Vec2(24, -22), 30));
      // A square turned by 45 degrees makes the point.
      Vec2 d = q - Vec2(0, 4);
      // p is turned instead of the square. The rounded lower corner ends 26 * sqrt(2) + 5, about
      // 41.8 pixels, below the square's centre at y = 68, so the tip is near y = 109.8.
      float point = box(Vec2(d.x - d.y, d.x + d.y) / std::sqrt(2.0f), Vec2(0), Vec2(31), 5);
      return std::min(lobes, point);
    }, kWhite);
  } else if (name == "check") {
    b.fill([&](Vec2 p) { return std::min(capsule(p, Vec2(26, 66), Vec2(52, 92), 11), capsule(p, Vec2(52, 92), Vec2(102, 36), 11)); },
           kWhite);
  } else if (name == "cross") {
    b.fill([&](Vec2 p) { return std::min(capsule(p, Vec2(32, 32), Vec2(96, 96), 11), capsule(p, Vec2(96, 32), Vec2(32, 96), 11)); },
           kWhite);
  } else if (name == "play") {
    std::vector<Vec2> tri{{38, 24}, {106, 64}, {38, 104}};
    // Subtracting 6 grows the triangle by 6 pixels and rounds its corners.
    b.fill([&](Vec2 p) { return polygon(p, tri) - 6; }, kWhite);
  } else if (name == "gear") {
    b.fill([&](Vec2 p) {
      Vec2 q = p - c;
      float a = std::atan2(q.y, q.x);
      // Eight teeth, with the radius running from 38 to 58. The factor 2.5 and the clamp flatten
      // the wave, giving level tops and gaps with short slopes between.
      float teeth = 48 + 10 * std::clamp(std::cos(a * 8) * 2.5f, -1.0f, 1.0f);
      float outer = glm::length(q) - teeth;
      return std::max(outer, -(glm::length(q) - 18));
    }, kWhite);
  }
}

/// The next mipmap level of a square RGBA image: 2 x 2 blocks averaged with alpha weighting, so
/// transparent pixels do not darken the edges.
std::vector<uint8_t> halve(const std::vector<uint8_t>& src, size_t size) {
  // An odd size rounds down and drops the last row and column, matching the level sizes GL
  // expects.
  size_t half = size / 2;
  std::vector<uint8_t> out(half * half * 4);
  for (size_t y = 0; y < half; ++y) {
    for (size_t x = 0; x < half; ++x) {
      float rgb[3] = {0, 0, 0}, alpha = 0;
      for (size_t k = 0; k < 4; ++k) {
        const uint8_t* p = src.data() + (((2 * y + k / 2) * size) + 2 * x + k % 2) * 4;
        float a = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) rgb[c] += p[c] * a;
        alpha += a;
      }
      uint8_t* d = out.data() + (y * half + x) * 4;
      // Divided by the summed alpha, not by 4: one opaque pixel of red 200 beside three clear ones
      // keeps red 200, while its alpha becomes 64.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(alpha > 0 ? std::lround(rgb[c] / alpha) : 0);
      d[3] = static_cast<uint8_t>(std::lround(alpha / 4 * 255));
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> spriteNames() {
  std::vector<std::string> names = kOwnSprites;
  // The built-in names come first, and a registered sprite that replaces one adds no second entry.
  for (const auto& [n, r] : registeredSprites())
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

std::vector<uint8_t> makeSpriteImage(const std::string& name) {
  const std::vector<std::string> names = spriteNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) return {};
  Bitmap b;
  drawSprite(b, name);
  return b.bytes();
}

namespace {

constexpr int kColumns = 4;

// The atlas's pixels, every mipmap level made here rather than by the driver: a software driver
// compiles a shader for that, which costs more start-up time than the averaging below.
struct AtlasPixels {
  std::vector<std::string> names;
  int size = 0;
  std::vector<std::vector<uint8_t>> levels;  ///< RGBA, size x size, then each half
};

AtlasPixels makeAtlasPixels(std::vector<std::string> names) {
  AtlasPixels out;
  int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
  // The side is the larger of columns and rows because halve needs a square. 7 names make 2 rows
  // and a side of 4 cells; 17 make 5 rows and a side of 5, with the fifth column left empty.
  out.size = kSpriteSize * std::max(kColumns, rows);
  const auto size = static_cast<size_t>(out.size);
  std::vector<uint8_t> atlas(size * size * 4, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<uint8_t> image = makeSpriteImage(names[i]);
    size_t col = i % static_cast<size_t>(kColumns), row = i / static_cast<size_t>(kColumns);
    for (size_t y = 0; y < kSpriteSize; ++y)
      std::copy_n(image.data() + y * kSpriteSize * 4, kSpriteSize * 4,
                  atlas.data() + ((row * kSpriteSize + y) * size + col * kSpriteSize) * 4);
  }
  for (size_t s = size;; s /= 2) {
    // Computed before the current level is moved into the list. The chain runs down to 1 x 1,
    // since a mipmapped minifying filter needs every level.
    std::vector<uint8_t> next = s > 1 ? halve(atlas, s) : std::vector<uint8_t>();
    out.levels.push_back(std::move(atlas));
    if (s == 1) break;
    atlas = std::move(next);
  }
  out.names = std::move(names);
  return out;
}

// Made by prepareAhead() for the next atlas (main thread).
std::future<AtlasPixels>& pendingPixels() {
  static std::future<AtlasPixels> pixels;
  return pixels;
}

}  // namespace

void SpriteAtlas::prepareAhead() {
#ifndef __EMSCRIPTEN__
  // One result is held at a time. The constructor's get() empties the future, after which another
  // can be prepared.
  if (pendingPixels().valid()) return;
  try {
    pendingPixels() = std::async(std::launch::async, [names = spriteNames()] { return makeAtlasPixels(names); });
  } catch (const std::system_error&) {
    // No thread: the atlas makes its pixels itself.
  }
#endif
}

SpriteAtlas::SpriteAtlas() : columns_(kColumns) {
  AtlasPixels pixels;
  // get() waits for the thread if it is still working. With nothing pending, names stays empty and
  // differs from spriteNames(), so the pixels are made below.
  if (pendingPixels().valid()) pixels = pendingPixels().get();
  // Made ahead for other sprites (one registered since): made again.
  if (pixels.names != spriteNames()) pixels = makeAtlasPixels(spriteNames());
  names_ = pixels.names;
  atlasSize_ = pixels.size;
  gl::genTextures(1, &texture_);
  gl::bindTexture(gl::kTexture2D, texture_);
  gl::pixelStorei(gl::kUnpackAlignment, 1);
  auto s = static_cast<gl::GLsizei>(atlasSize_);
  for (size_t level = 0; level < pixels.levels.size(); ++level, s = std::max<gl::GLsizei>(s / 2, 1))
    gl::texImage2D(gl::kTexture2D, static_cast<gl::GLint>(level), static_cast<gl::GLint>(gl::kRgba8), s, s, 0, gl::kRgba,
                   gl::kUnsignedByte, pixels.levels[level].data());
  gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinearMipmapLinear);
  gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
  // Keeps filtering at the texture's border from blending in the opposite side.
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  gl::bindTexture(gl::kTexture2D, 0);
}

SpriteAtlas::~SpriteAtlas() { gl::deleteTextures(1, &texture_); }

// Searches the names saved at construction, so a sprite registered afterwards gives nullopt.
std::optional<Vec4> SpriteAtlas::find(const std::string& name) const {
  const std::vector<std::string>& names = names_;
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  int i = static_cast<int>(it - names.begin());
  int col = i % columns_, row = i / columns_;
  float inv = 1.0f / static_cast<float>(atlasSize_);
  // Rows were uploaded top row first, so the image's top sits at the lower v.
  float u0 = static_cast<float>(col * kSpriteSize) * inv, u1 = static_cast<float>((col + 1) * kSpriteSize) * inv;
  float vTop = static_cast<float>(row * kSpriteSize) * inv, vBottom = static_cast<float>((row + 1) * kSpriteSize) * inv;
  // Ordered left, bottom, right, top. With a side of 4 cells, index 5 is column 1, row 1 and gives
  // (0.25, 0.5, 0.5, 0.25).
  return Vec4(u0, vBottom, u1, vTop);
}

}  // namespace engine::render
