#pragma once
// Sprites as data: a recipe of filled shapes, painted in order into a kSpriteSize square (origin
// top-left, y down, in pixels) when the window builds its sprite atlas. The engine draws its own
// plain shapes ("circle", "star", "heart", "check", "cross", "play", "gear"); a game adds its
// icons with registerSprite before the first window opens, as it registers its types.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

/// One shape of a layer, by its signed distance (negative inside).
struct SpriteShape {
  enum class Kind {
    Circle,   ///< centre a, radius r
    Ring,     ///< the outline of circle (a, r), r2 thick on each side
    Box,      ///< centre a, half size b, corner radius r
    Capsule,  ///< segment a to b, radius r
    Polygon,  ///< points
    Star,     ///< five points around centre a: tips at radius r, notches at r2
  };
  Kind kind = Kind::Circle;
  Vec2 a{0, 0};
  Vec2 b{0, 0};
  float r = 0;
  float r2 = 0;
  std::vector<Vec2> points;

  static SpriteShape circle(Vec2 centre, float radius) { return {Kind::Circle, centre, {}, radius, 0, {}}; }
  static SpriteShape ring(Vec2 centre, float radius, float halfWidth) { return {Kind::Ring, centre, {}, radius, halfWidth, {}}; }
  static SpriteShape box(Vec2 centre, Vec2 half, float cornerRadius) { return {Kind::Box, centre, half, cornerRadius, 0, {}}; }
  static SpriteShape capsule(Vec2 from, Vec2 to, float radius) { return {Kind::Capsule, from, to, radius, 0, {}}; }
  static SpriteShape polygon(std::vector<Vec2> points) { return {Kind::Polygon, {}, {}, 0, 0, std::move(points)}; }
  static SpriteShape star(Vec2 centre, float outer, float inner) { return {Kind::Star, centre, {}, outer, inner, {}}; }
};

/// A layer fills the union of its shapes, grown by `grow` pixels (an outline: the same shapes
/// grown, painted first), cut off below `maxY` when given, in `color` (alpha blends over what is
/// under it).
struct SpriteLayer {
  std::vector<SpriteShape> shapes;
  Color color{1, 1, 1, 1};
  float grow = 0;
  std::optional<float> maxY;
};

struct SpriteRecipe {
  std::vector<SpriteLayer> layers;
};

/// Adds (or replaces) the sprite `name`. Main thread, before a window builds its atlas.
void registerSprite(const std::string& name, SpriteRecipe recipe);
/// The sprites added with registerSprite, in the order they were first added.
const std::vector<std::pair<std::string, SpriteRecipe>>& registeredSprites();

}  // namespace engine
