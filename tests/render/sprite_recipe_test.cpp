// Sprites as data: the engine draws its own plain shapes; a game's icons are recipes it registers,
// painted into the atlas after the engine's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/lib/game_sprites.h"
#include "engine/render/sprite_atlas.h"
#include "engine/sprite_recipe.h"

namespace {

using engine::SpriteShape;
using engine::Vec2;

// Checks that sprite recipes become pixels and that sprite names keep their order. Each test
// registers recipes, asks for the finished RGBA image by name and reads single alpha values
// through alphaAt, which steps down rows of kSpriteSize pixels and takes the fourth byte. alphaAt
// checks no bounds, so the tests confirm the image's size, or that it is not empty, before calling
// it.
uint8_t alphaAt(const std::vector<uint8_t>& image, int x, int y) {
  return image[(static_cast<size_t>(y) * engine::render::kSpriteSize + static_cast<size_t>(x)) * 4 + 3];
}

TEST(SpriteRecipe, ARegisteredRecipeIsPaintedLayerByLayerAfterTheEnginesOwnSprites) {
  engine::SpriteLayer arch{{SpriteShape::ring(Vec2(64, 64), 40, 6)}, engine::Color(1, 1, 1, 1), 0, 64};  // the upper half
  engine::SpriteLayer dot{{SpriteShape::circle(Vec2(64, 64), 10)}, engine::Color(1, 0, 0, 0.5f), 0, std::nullopt};
  engine::registerSprite("test arch", {{arch, dot}});

  const std::vector<std::string> names = engine::render::spriteNames();
  // Must stop here on a short list: the next check steps seven names past begin().
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7),
            (std::vector<std::string>{"circle", "star", "heart", "check", "cross", "play", "gear"}))
      << "the engine's own come first, and none of them is the game's";
  EXPECT_EQ(names.back(), "test arch");
  const std::vector<uint8_t> image = engine::render::makeSpriteImage("test arch");
  ASSERT_EQ(image.size(), static_cast<size_t>(engine::render::kSpriteSize * engine::render::kSpriteSize * 4));
  // 40 above the centre (64, 64), so on the ring's radius; (64, 104) is 40 below, past the layer's
  // limit of 64.
  EXPECT_EQ(alphaAt(image, 64, 24), 255) << "on the ring, above the cut";
  EXPECT_EQ(alphaAt(image, 64, 104), 0) << "on the ring, below the cut";
  // Half of 255 is 127.5, stored as 128.
  EXPECT_EQ(alphaAt(image, 64, 64), 128) << "the half-transparent dot";
  // 20 from the centre: beyond the dot's radius of 10, well inside the ring at 40.
  EXPECT_EQ(alphaAt(image, 64, 44), 0) << "between ring and dot";
}

TEST(SpriteRecipe, TheGamesIconsComeFromTheAppNotTheEngine) {
  const std::vector<std::string> before = engine::render::spriteNames();
  for (const char* icon : {"coin", "lock", "hand"}) {
    // Another test in the same process may have registered the icons already, so only a name not
    // yet listed must give an empty image.
    if (std::find(before.begin(), before.end(), icon) == before.end()) {
      EXPECT_TRUE(engine::render::makeSpriteImage(icon).empty()) << icon << ": the engine has no such sprite of its own";
    }
  }
  app::registerGameSprites();
  for (const char* icon : {"coin", "lock", "hand"}) {
    const std::vector<uint8_t> image = engine::render::makeSpriteImage(icon);
    ASSERT_FALSE(image.empty()) << icon;
    EXPECT_GT(alphaAt(image, 64, 80), 200) << icon << ": painted in the middle";
  }
}

}  // namespace
