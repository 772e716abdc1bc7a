/*
 * Describes three icons as stacks of coloured shapes and registers each under a name with the
 * engine. Layers are listed from back to front, so a shadow or outline comes before the face that
 * covers it. Coordinates are pixels with y growing downwards: the finger runs from 22 to 66, above
 * the palm centred on 88.
 */
#include "app/lib/game_sprites.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/sprite_recipe.h"

namespace app {

namespace {

using engine::Color;
using engine::SpriteLayer;
using engine::SpriteRecipe;
using engine::SpriteShape;
using engine::Vec2;

// Every icon is drawn around the middle of its 128-pixel square.
const Vec2 c(64, 64);

SpriteLayer layer(std::vector<SpriteShape> shapes, Color color, float grow = 0, std::optional<float> maxY = std::nullopt) {
  return {std::move(shapes), color, grow, maxY};
}

SpriteRecipe coin() {
  return {{
      layer({SpriteShape::circle(c + Vec2(0, 4), 58)}, Color(0.80f, 0.50f, 0.08f, 1)),  // the rim's shadow
      layer({SpriteShape::circle(c, 58)}, Color(1.00f, 0.78f, 0.18f, 1)),
      layer({SpriteShape::ring(c, 42, 4)}, Color(0.90f, 0.60f, 0.10f, 1)),
      layer({SpriteShape::star(c, 26, 11)}, Color(1.00f, 0.92f, 0.55f, 1)),
      layer({SpriteShape::capsule(c + Vec2(-30, -30), c + Vec2(-20, -40), 5)}, Color(1, 1, 1, 0.7f)),  // the shine
  }};
}

SpriteRecipe lock() {
  // The shackle stops at y 54, which is also the body's top edge: centre 64 + 26 less half-height
  // 36. Moving the body means changing that limit with it.
  return {{
      layer({SpriteShape::ring(c + Vec2(0, -12), 30, 9)}, Color(0.62f, 0.66f, 0.74f, 1), 0, 54),  // the shackle
      layer({SpriteShape::box(c + Vec2(0, 26), Vec2(46, 36), 12)}, Color(1.00f, 0.76f, 0.20f, 1)),
      layer({SpriteShape::circle(c + Vec2(0, 18), 10), SpriteShape::box(c + Vec2(0, 34), Vec2(4, 14), 3)},
            Color(0.45f, 0.28f, 0.05f, 1)),  // the keyhole
  }};
}

SpriteRecipe hand() {
  // Kept apart because two layers use it: first grown by 5 in dark, then at its own size in white,
  // which leaves a dark rim.
  const std::vector<SpriteShape> shape{
      SpriteShape::capsule(Vec2(58, 22), Vec2(58, 66), 11),  // pointing finger
      SpriteShape::box(Vec2(70, 88), Vec2(26, 26), 14),      // palm
      SpriteShape::capsule(Vec2(76, 62), Vec2(76, 72), 10),  // knuckles
      SpriteShape::capsule(Vec2(92, 66), Vec2(92, 76), 9),
      SpriteShape::capsule(Vec2(38, 86), Vec2(48, 76), 10),  // thumb
  };
  return {{
      layer(shape, Color(0.16f, 0.18f, 0.25f, 1), 5),  // the outline
      layer(shape, Color(1, 1, 1, 1)),
      layer({SpriteShape::capsule(Vec2(54, 30), Vec2(54, 44), 3)}, Color(0.85f, 0.88f, 0.95f, 1)),  // the nail
  }};
}

}  // namespace

void registerGameSprites() {
  engine::registerSprite("coin", coin());
  engine::registerSprite("lock", lock());
  engine::registerSprite("hand", hand());
}

}  // namespace app
